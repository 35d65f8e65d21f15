#pragma once
// Resource references as the browser shows and splits them: Font'Package.Group.Name',
// Texture'...', Sound'...'. Pure functions; QtCore only.

#include <QString>

// The reference without its class word and apostrophes ("Font'" / "Texture'" / "Sound'" at the
// start, case ignored, and the closing apostrophe); another text comes back trimmed.
QString QNReferenceToDisplayName(const QString& AReference, const QString& AClassWord);
inline QString FontReferenceToDisplayName(const QString& AReference)
{
    return QNReferenceToDisplayName(AReference, QStringLiteral("Font"));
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
