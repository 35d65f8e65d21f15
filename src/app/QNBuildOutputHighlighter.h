#pragma once
// The highlighter of the Build Output panel: each line of compiler and program output is one
// token, coloured by what the line says (a step of our own, success, an error, a warning,
// progress, a question). Case-insensitive, no state between lines. UI thread only; one
// instance per panel.

#include "QNHighlighterBase.h"

#include <QStringView>

#include <cstdint>

enum TQNUccOutputTokenKind : std::uint8_t {
    uotkNull,
    uotkSpace,
    uotkText,
    uotkCommand,
    uotkError,
    uotkWarning,
    uotkSuccess,
    uotkInfo,
    uotkPrompt,
};

class TQNBuildOutputHighlighter : public TQNHighlighterBase {
public:
    TQNBuildOutputHighlighter();

    void Next() override;
    bool GetEol() const override;
    int GetRange() const override { return 0; }
    void SetRange(int) override {}
    void ResetRange() override {}
    int GetTokenKind() const override { return mTokenKind; }
    TQNHighlighterAttribute* GetTokenAttribute() const override;
    TQNHighlighterAttribute* GetDefaultAttribute(int Index) const override;
    QString GetSampleSource() const override;
    QString GetLanguageName() const override;
    QString GetFriendlyLanguageName() const override;
    bool IsFilterStored() const override;

    // The kind of a whole line; ALine is lower case (trimming is done here). In this order:
    // empty → space; ">" first → command; starts with the word success, succeeded or
    // successful → success; the word failed, failure, critical, error or errors → error;
    // warning, warnings or warn → warning; compiling, parsing, loading or saving → info; a "?"
    // anywhere or a ":" at the end → prompt; else text. A word is a run of ASCII letters,
    // digits and "_" with no such character directly before or after it.
    static TQNUccOutputTokenKind ClassifyLine(QStringView ALine);
    // ALine begins with AWord and the next character, if any, is not a word character.
    static bool LineStartsWithWord(QStringView ALine, QStringView AWord);
    // Some occurrence of AWord in ALine has no word character directly before or after it.
    static bool LineContainsWord(QStringView ALine, QStringView AWord);
    static bool IsWordCharacter(QChar C);

    TQNHighlighterAttribute* TextAttri() const { return mTextAttri; }
    TQNHighlighterAttribute* SpaceAttri() const { return mSpaceAttri; }
    TQNHighlighterAttribute* CommandAttri() const { return mCommandAttri; }
    TQNHighlighterAttribute* ErrorAttri() const { return mErrorAttri; }
    TQNHighlighterAttribute* WarningAttri() const { return mWarningAttri; }
    TQNHighlighterAttribute* SuccessAttri() const { return mSuccessAttri; }
    TQNHighlighterAttribute* InfoAttri() const { return mInfoAttri; }
    TQNHighlighterAttribute* PromptAttri() const { return mPromptAttri; }

private:
    TQNHighlighterAttribute* mTextAttri;
    TQNHighlighterAttribute* mSpaceAttri;
    TQNHighlighterAttribute* mCommandAttri;
    TQNHighlighterAttribute* mErrorAttri;
    TQNHighlighterAttribute* mWarningAttri;
    TQNHighlighterAttribute* mSuccessAttri;
    TQNHighlighterAttribute* mInfoAttri;
    TQNHighlighterAttribute* mPromptAttri;
    TQNUccOutputTokenKind mTokenKind = uotkNull;
};
