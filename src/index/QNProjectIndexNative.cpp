/*
 * Links native script functions to their C++ implementations. A function counts as native when its
 * declaration text holds the whole word native. The lookup may first index the C++ folders of the
 * script's directory. It then asks the C++ index by the number in native(N), and otherwise by the
 * function's name in its unqualified owner class.
 */
#include "QNProjectIndexPrivate.h"

#include "QNCppProjectIndex.h"

#include <QFileInfo>

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Native functions and their C++ implementations

bool TryExtractNativeFunctionIndex(const QString& DeclarationText, std::int32_t& NativeIndex)
{
    // Reset first so every false return leaves -1. The search runs on a lower-cased copy, so
    // Native(12) and NATIVE (12) match too.
    NativeIndex = -1;
    const QString text = DeclarationText.toLower();
    const QLatin1StringView word("native");
    // Any code point up to 32 counts as blank, tabs and line breaks included, so blanks may sit on
    // both sides of the parenthesis.
    const auto skipBlanks = [&](qsizetype At) {
        while (At < text.size() && text[At].unicode() <= 32)
            ++At;
        return At;
    };
    for (qsizetype found = text.indexOf(word); found >= 0; found = text.indexOf(word, found + word.size())) {
        const qsizetype after = found + word.size();
        // Only the whole word counts: nativeX or Xnative is skipped and the search moves past it.
        if ((found > 0 && QNIsIdentifierChar(text[found - 1])) ||
            (after < text.size() && QNIsIdentifierChar(text[after])))
            continue;
        qsizetype at = skipBlanks(after);
        if (at >= text.size() || text[at] != QLatin1Char('('))
            continue;
        at = skipBlanks(at + 1);
        const qsizetype digitsStart = at;
        while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'))
            ++at;
        // An occurrence with no digits, such as native(), is passed over and the search goes on.
        // For "native ( 130 ) function" the digits 130 become the index.
        if (at == digitsStart)
            continue;
        bool bOk = false;
        const std::int32_t value = QStringView(text).mid(digitsStart, at - digitsStart).toInt(&bOk);
        // Digits too large for int32 end the search with false rather than trying later
        // occurrences.
        if (!bOk)
            return false;
        NativeIndex = value;
        return true;
    }
    return false;
}

bool TQNProjectIndex::ScriptSymbolIsNative(const TQNSymbol* Symbol)
{
    return Symbol && Symbol->Kind == uskFunction &&
           TextHasIdentifierWord(Symbol->DeclarationText, QStringLiteral("native"));
}

void TQNProjectIndex::IndexNativeCppDirectoriesForClassesDirectory(const QString& ClassesDirectoryName, bool bRecursive)
{
    if (mCppProjectIndex)
        mCppProjectIndex->AddPackageDirectoriesForClassesDirectory(ClassesDirectoryName, bRecursive);
}

bool TQNProjectIndex::FindNativeCppImplementationForSymbol(const TQNSymbol* ScriptSymbol, TQNSymbol*& Symbol,
                                                           bool bReadSources)
{
    Symbol = nullptr;
    if (!ScriptSymbolIsNative(ScriptSymbol) || !mCppProjectIndex)
        return false;
    // Only a script with a folder in its name has a directory to index. Its C++ folders are added
    // without recursion.
    if (bReadSources && HasFolderPart(ScriptSymbol->SourceFileName()))
        IndexNativeCppDirectoriesForClassesDirectory(QFileInfo(ExpandFileName(ScriptSymbol->SourceFileName())).path(),
                                                     false);
    const QString className = ExtractClassNameFromQualifiedName(ScriptSymbol->OwnerClassName());
    std::int32_t nativeIndex = -1;
    TQNCppSymbol* implementation = nullptr;
    // The lookup by name runs when the declaration has no index, or when no implementation carries
    // that index.
    if (!(TryExtractNativeFunctionIndex(ScriptSymbol->DeclarationText, nativeIndex) &&
          mCppProjectIndex->FindExecImplementationByNativeIndex(nativeIndex, className, implementation)))
        mCppProjectIndex->FindExecImplementation(ScriptSymbol->Name, className, implementation);
    if (implementation)
        Symbol = implementation->NavigationSymbol();
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindNativeCppImplementationAtDeclaration(const QString& AFileName, std::int32_t Line,
                                                               std::int32_t Column, TQNSymbol*& Symbol,
                                                               bool bReadSources)
{
    Symbol = nullptr;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    for (const auto& symbol : file->Symbols) {
        // The column may sit anywhere from the name's first character to just past its last, so a
        // cursor right after the name still matches.
        if ((symbol->Kind == uskFunction || symbol->Kind == uskOperator) && symbol->Line == Line &&
            symbol->Column <= Column && Column <= symbol->Column + symbol->Name.size() &&
            ScriptSymbolIsNative(symbol.get()))
            return FindNativeCppImplementationForSymbol(symbol.get(), Symbol, bReadSources);
    }
    return false;
}
