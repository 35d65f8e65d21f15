#pragma once
// Texts of the Sounds tab: playback times, sample rates and audio facts, the export file name,
// and the conversion of a player's seconds into the milliseconds the progress shows. Pure
// functions; QtCore only.

#include "QNUnrealSoundData.h"

#include <QString>

struct TQNGameSoundListItem;

// "mm:ss.hh": minutes not wrapped at 60 (3600000 gives 60:00.00); negative counts as 0.
QString QNFormatPlaybackTime(int AMilliseconds);
// Empty for 0 or less; "44 kHz" for whole kHz, else up to three decimals with the user's
// decimal separator ("22.05 kHz").
QString QNFormatAudioSampleRate(int ASampleRateHz);
// The known facts joined by ", " (for example "22.05 kHz, 16-bit, mono, 00:01.50"); empty when
// nothing is known.
QString QNFormatSoundAudioInfo(const TQNUnrealSoundAudioInfo& AInfo);
// The payload size as "#,##0" with the user's group separator; empty for 0 or less.
QString QNFormatSoundDataSize(int ABytes);

// Milliseconds of a player's seconds, rounded to the nearest (halves to even). A broken stream
// length must not end the program from a timer: NaN and values not above 0 give 0, values
// beyond the int range the largest int.
int QNPlaybackSecondsToMilliseconds(double ASeconds);

// The name an export proposes: package name + "_" + object name (the reference's display name
// when the object name is empty), with the characters Windows forbids in names made "_",
// trimmed, "Sound" when empty; then AExtension, which the caller takes from the sound data's
// SuggestedFileExtension (".bin" when empty). Without an item the name is "Sound" + extension.
QString BuildSoundExportFileName(const TQNGameSoundListItem* AItem, const QString& AExtension);
