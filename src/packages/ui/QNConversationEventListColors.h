#pragma once
// The colours of the conversation event list: one background and one text colour per event
// action, and the colours of selection, labels and links. Data only; the event list renderer
// reads them.

#include <QColor>

struct TEventListColors {
    QColor SpeechBG;
    QColor SpeechBGNoAudio;
    QColor SpeechText;
    QColor PlayerSpeechBG;
    QColor PlayerSpeechBindName;
    QColor PlayerSpeechText;
    QColor ChoiceBG;
    QColor ChoiceBGNoAudio;
    QColor ChoiceText;
    QColor ChoiceFlagsText;
    QColor SetFlagBG;
    QColor SetFlagText;
    QColor CheckFlagBG;
    QColor CheckFlagText;
    QColor CheckObjectBG;
    QColor CheckObjectText;
    QColor TransferObjectBG;
    QColor TransferObjectText;
    QColor MoveCameraBG;
    QColor MoveCameraText;
    QColor AnimationBG;
    QColor AnimationText;
    QColor TradeBG;
    QColor TradeText;
    QColor JumpBG;
    QColor JumpText;
    QColor JumpLink;
    QColor RandomBG;
    QColor RandomText;
    QColor RandomLabels;
    QColor TriggerBG;
    QColor TriggerText;
    QColor AddGoalBG;
    QColor AddGoalText;
    QColor AddNoteBG;
    QColor AddNoteText;
    QColor AddSkillPointsBG;
    QColor AddSkillPointsText;
    QColor AddCreditsBG;
    QColor AddCreditsText;
    QColor CheckPersonaBG;
    QColor CheckPersonaText;
    QColor CommentBG;
    QColor CommentText;
    QColor EndBG;
    QColor HighlightEvent;
    QColor HighlightEventFrom;
    QColor HighlightEventTo;
    QColor GridBG;
    QColor GridColor;
    QColor EventHeaderText;
    QColor RelatedEventFrom;
    QColor RelatedEventTo;
    QColor ErrorEventFrom;
    QColor ErrorEventTo;
    QColor EventWithLabel;
    QColor EventLabelText;
    QColor EventListBG;
};

// The stock colours of the event list.
extern const TEventListColors DefaultTEventsColors;
