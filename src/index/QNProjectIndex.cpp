/*
 * Builds and resets the project index and turns names into the keys its tables use. The
 * constructor and Clear both end by adding the compiler's built-in symbols, so an index is never
 * without them.
 */
#include "QNProjectIndexPrivate.h"

#include "QNCppProjectIndex.h"
#include "QNLightTypeScan.h"

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Lifecycle

TQNProjectIndex::TQNProjectIndex() : mCppProjectIndex(std::make_unique<TQNCppProjectIndex>())
{
    AddCompilerBuiltinSymbols();
}

TQNProjectIndex::~TQNProjectIndex() = default;

void TQNProjectIndex::Clear()
{
    mEventManagerSupportState = -1;
    // The stamps are bumped rather than reset, so caches stamped before Clear never match again.
    ++mParsedFilesStamp;
    ++mKnownTypesStamp;
    // The C++ index is emptied but kept, so CppProjectIndex stays non-null.
    mCppProjectIndex->Clear();
    mClassSymbols.clear();
    mClassFiles.clear();
    mTypeSymbols.clear();
    mTypeFiles.clear();
    mFileClassNames.clear();
    mFileTypeNames.clear();
    mKnownClassDirectories.clear();
    mKnownClassDirectoryOrder.clear();
    mFolderListings.clear();
    mKnownClassFiles.clear();
    mKnownTypeFiles.clear();
    mKnownTypeNames.clear();
    mKnownTypeKinds.clear();
    mScannedTypeFiles.clear();
    mNamedSymbols.clear();
    mFilesToName.clear();
    mRememberedPackageRoots.clear();
    mRememberedFiles.clear();
    mTypeScanExhausted = false;
    // mFiles goes last, after every table that borrows its files and symbols.
    mFiles.clear();
    // The light-scan thread, its stored scans, mLightScannedFileCount and the game INI name
    // survive Clear.
    AddCompilerBuiltinSymbols();
}

// ---------------------------------------------------------------------------------------
// Keys

QString TQNProjectIndex::NormalizePathKey(const QString& Path)
{
    return QNPathKey(Path);
}

QString TQNProjectIndex::NormalizeFileKey(const QString& AFileName)
{
    return QNKeyFileName(AFileName).Key;
}

QString TQNProjectIndex::ExtractClassNameFromQualifiedName(const QString& Name)
{
    return QNExtractClassNameFromQualifiedName(Name);
}
