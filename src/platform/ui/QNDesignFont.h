#pragma once
// The fonts the windows are laid out in. Their layouts name fonts that come with Windows
// (Segoe UI, Tahoma, Verdana; Consolas, Cascadia Code, Courier New) or with programmers' setups
// (Fira Code). Where the system lacks one, the font matcher picks some fallback that is often
// larger than the desktop's own fonts (or proportional in place of fixed-width), and a window
// no longer holds at its size what it was laid out to hold. Here each of those families stands
// for the desktop's user-interface font or its fixed-width font, at the size the window asks
// for; a family the system has stays itself, and any other family is passed on unchanged.
//
// Every window, dialog and list look that names a font asks here; so can the editor's font code
// for a stored family that is not installed. UI thread only (needs the GUI application).

#include <QFont>
#include <QString>

enum class TQNDesignFontKind {
    Other,        // not a family known here: used as given
    Proportional, // stands for the desktop's user-interface font
    FixedWidth,   // stands for the desktop's fixed-width font
};

// Which desktop font a family stands for (compared without regard to case or outer blanks).
TQNDesignFontKind QNDesignFontKind(const QString& AFamily);

// The family to draw in on this system: the family itself when it is installed or not known
// here, else the real family name of the desktop font it stands for.
QString QNDesignFontFamily(const QString& AFamily);

// That family at the pixel size (below 1: the desktop font's own size).
QFont QNDesignFont(const QString& AFamily, int APixelSize);
