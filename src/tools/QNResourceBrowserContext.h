#pragma once
// What a resource browser's scan covers and what it tells the user about it: the context
// (game root, game INI, its EditPackages and animated-texture rate) and its signature, which
// decides whether an open browser scans again; the progress caption, the status texts and the
// log lines of a scan. Pure functions over text and files; QtCore only.

#include <QString>
#include <QStringList>

class TQNResourceScanThread;

// The root trimmed, made absolute and without a trailing separator; empty stays empty.
QString QNNormalizeResourceRoot(const QString& ARootDirectoryName);
// The INI name trimmed and made absolute; empty stays empty.
QString QNNormalizeResourceIni(const QString& AGameIniFileName);

// The rate as the signature and the log write it: a general number with "." (30, 12.5).
QString QNFormatResourceRate(double ARate);

// Root, INI, rate and each EditPackages entry (trimmed, lower case), joined by character 1.
QString QNBuildResourceContextSignature(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                        const QString& AGameIniFileName, double AAnimTexFrameRate);

// AnimTexFrameRate of the game INI: from the section named by [Engine.Engine] ViewportManager,
// else the first section in file order that gives a readable value above 0 ("," read as "."),
// clamped to 0.1..100; 30 when there is none or no INI.
double QNReadAnimTexFrameRate(const QString& AGameIniFileName);

// "> Game Font/Texture/Sound Browser: procedural texture rate = 30 Hz."
QString QNAnimTexRateLogLine(double ARate);

// The progress panel's caption for n packages, c completed, a further active ones, the
// earliest-started package f and w workers; Hint receives the full path while loading.
QString QNResourceScanProgressCaption(int APackageCount, int ACompletedCount, int AActiveCount,
                                      const QString& ACurrentPackageFileName, int AWorkerCount, QString* Hint);
// The progress bar's percentage: c x 100 / n rounded; 0 without packages.
int QNResourceScanPercent(int APackageCount, int ACompletedCount);

// "Scanning Unreal packages... 3 font(s), ..."
QString QNResourceScanRunningStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount,
                                    int ASkippedCount);
// "3 fonts, 4 textures, 2 sounds and 9 conversation row(s) found in 5 packages; 1 packages skipped."
QString QNResourceScanCompletedStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount,
                                      int ALoadedCount, int ASkippedCount);
// "... reused from already opened Resource Browser."
QString QNResourceScanReusedStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount);

// The log lines of a completed scan: the failed scan's error, the unread packages (count, then
// one line each) and one warning naming the packages that were read only in part.
QStringList QNResourceScanCompletionLogLines(const TQNResourceScanThread& AScan);
