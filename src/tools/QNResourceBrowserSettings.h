#pragma once
// The resource browser's texture display settings and where a browser keeps them. The program
// stores them in its settings record and file; a browser is handed that store when it is made,
// and without one (a test, a browser on its own) it keeps them in memory.

#include <QString>

#include <functional>

// The indices are items of the gallery's scale and background boxes.
struct TQNResourceBrowserTextureSettings {
    int DisplayModeIndex = 5; // 0..7
    bool bBilinearFiltering = false;
    bool bForceMasked = false;
    int BackgroundIndex = 0;             // 0..8
    int CustomBackgroundColor = 4206624; // $00BBGGRR: red 32, green 48, blue 64

    bool operator==(const TQNResourceBrowserTextureSettings&) const = default;
};

inline constexpr int QN_MAX_TEXTURE_DISPLAY_MODE = 7;
inline constexpr int QN_MAX_TEXTURE_BACKGROUND = 8;

// Takes ANew into Stored: the display mode only within 0..7 and the background only within
// 0..8 (otherwise the stored ones stay), the two flags and the colour always.
void QNMergeResourceBrowserTextureSettings(TQNResourceBrowserTextureSettings& Stored,
                                           const TQNResourceBrowserTextureSettings& ANew);

struct TQNResourceBrowserSettingsStore {
    std::function<TQNResourceBrowserTextureSettings()> Get;
    // Takes a record into the store as QNMergeResourceBrowserTextureSettings does; no file.
    std::function<void(const TQNResourceBrowserTextureSettings&)> Set;
    // Writes the settings file; false when it could not be written (the owner tells the user).
    std::function<bool()> Save;

    // A store of its own in memory, starting from the defaults; Save does nothing.
    static TQNResourceBrowserSettingsStore InMemory();
};
