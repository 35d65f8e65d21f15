#pragma once
// The settings dialog's four font style boxes driven as the user clicks them.

#include "../platform_ui/CodeEditorFontStyle.h"
#include "uFrmSettings.h"

#include <QCheckBox>

#include <utility>

// Clicks each style box whose state differs from Bits (TFontStyleBits).
inline void ClickFontStyleBoxes(TfrmSettings& Dialog, unsigned Bits)
{
    const std::pair<QCheckBox*, unsigned> boxes[] = {{Dialog.BoldBox(), fbBold},
                                                     {Dialog.ItalicBox(), fbItalic},
                                                     {Dialog.UnderlineBox(), fbUnderline},
                                                     {Dialog.StrikeOutBox(), fbStrikeOut}};
    for (const auto& [box, bit] : boxes) {
        if (box->isChecked() != ((Bits & bit) != 0))
            box->click();
    }
}
