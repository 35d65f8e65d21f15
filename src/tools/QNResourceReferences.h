#pragma once
// Resource references as the browser shows and splits them: Font'Package.Group.Name',
// Texture'...', Sound'...'. Pure functions; QtCore only.

#include <QString>
#include <QStringList>

#include <functional>

// The reference without its class word and apostrophes ("Font'" / "Texture'" / "Sound'" at the
// start, case ignored, and the closing apostrophe); another text comes back trimmed.
QString QNReferenceToDisplayName(const QString& AReference, const QString& AClassWord);
inline QString FontReferenceToDisplayName(const QString& AReference)
{
    return QNReferenceToDisplayName(AReference, QStringLiteral("Font"));
}
inline QString TextureReferenceToDisplayName(const QString& AReference)
{
    return QNReferenceToDisplayName(AReference, QStringLiteral("Texture"));
}
inline QString SoundReferenceToDisplayName(const QString& AReference)
{
    return QNReferenceToDisplayName(AReference, QStringLiteral("Sound"));
}

// The text between the first and the last apostrophe, trimmed; without a pair the whole text.
QString ExtractResourceObjectPath(const QString& AReference);

struct TQNResourceNameParts {
    QString PackageName;
    QString GroupName; // the groups between the first and last dot; empty at package level
    QString ObjectName;
};

// Splits a display path: no dot: the object alone; else package before the first dot, group
// between the first and last dot, object after the last; an empty package becomes the package
// file's base name, an empty object the whole path.
TQNResourceNameParts QNSplitResourcePath(const QString& APath, const QString& APackageFileName);
inline TQNResourceNameParts ParseTextureReference(const QString& AReference, const QString& APackageFileName)
{
    return QNSplitResourcePath(QNReferenceToDisplayName(AReference, QStringLiteral("Texture")), APackageFileName);
}
inline TQNResourceNameParts ParseSoundReference(const QString& AReference, const QString& APackageFileName)
{
    return QNSplitResourcePath(QNReferenceToDisplayName(AReference, QStringLiteral("Sound")), APackageFileName);
}
inline TQNResourceNameParts ParseFontReference(const QString& AReference, const QString& APackageFileName)
{
    return QNSplitResourcePath(ExtractResourceObjectPath(AReference), APackageFileName);
}

// Whether a requested path names an item: with a dot it must equal "Group.Object" (or the
// object alone for an item at package level), without one the object name in any group. An
// empty path or object never matches. Case is ignored.
bool ResourceItemMatches(const QString& ARequestedPath, const QString& AItemGroupName, const QString& AItemObjectName);

// The index of the item a reference names among ACount items whose names AItemNames gives, or
// -1. A path whose first part is a known package is looked up in that package only; any other
// path (group and name, or a name alone) in the EditPackages packages, in their order, the
// first package with a match winning. Within a package the first item in list order wins.
qsizetype QNResolveResourceItem(const QString& AReference, const QStringList& AEditPackageNames,
                                const std::function<bool(const QString&)>& AIsKnownPackage, qsizetype ACount,
                                const std::function<TQNResourceNameParts(qsizetype)>& AItemNames);

// An UnrealScript expression that loads a resource at run time, cast to its class:
// Font(DynamicLoadObject("Package.Name", class'Font')). Empty for an empty object path or a
// class word other than Font, Texture or Sound.
QString QNBuildDynamicLoadObjectCode(const QString& AClassWord, const QString& AReference);
