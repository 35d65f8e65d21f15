/*
 * Builds a plain-text report of one conversation row and shows it in a modal, read-only editor.
 * TInfoText collects CR LF lines in bracketed sections of "name = value" fields.
 * BuildConversationInfoText fills it from the row's fields, one choice at a time, and ends with
 * the raw property dump that AppendRawProperties takes from the row or builds from the package
 * file. The constructor builds the widgets and FormCreate sets the editor's defaults;
 * ApplyEditorStyle can then copy another editor's look and a highlighter copy the dialog owns, and
 * Execute loads the text and runs the dialog. Esc, whether in the editor or in the dialog, clicks
 * OK.
 */
#include "uFrmConversationInfo.h"

#include "QNCodeEditor.h"
#include "QNConversationEventListRenderer.h"
#include "QNDesignFont.h"
#include "QNHighlighterBase.h"
#include "QNModalRunner.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Every report line ends in CR LF, the breaks QNSplitTextLines splits at; Execute rejoins the
// lines with LF before the editor gets them.
const QString kInfoLineBreak = QStringLiteral("\r\n");

// Only ever appends to one string, so fields appear in exactly the order they are written.
class TInfoText {
public:
    void Section(const QString& ACaption)
    {
        // A blank line separates sections, but the first one opens the text without it: two
        // sections give "[A]", its fields, an empty line, "[B]".
        if (!mText.isEmpty())
            Line(QString());
        Line(QLatin1Char('[') + ACaption + QLatin1Char(']'));
    }
    void Line(const QString& AText) { mText += AText + kInfoLineBreak; }
    // "Name = value"; a value of several lines as "Name:" and each line behind a tab.
    void Field(const QString& AName, const QString& AValue)
    {
        // Either CR or LF marks a multi-line value. E.g. Field("DetailText", "a\r\nb") gives
        // "DetailText:", "\ta", "\tb"; an empty value still gives the line "DetailText = ".
        if (AValue.contains(QLatin1Char('\n')) || AValue.contains(QLatin1Char('\r'))) {
            Line(AName + QLatin1Char(':'));
            for (const QString& line : QNSplitTextLines(AValue))
                Line(QLatin1Char('\t') + line);
            return;
        }
        Line(AName + QStringLiteral(" = ") + AValue);
    }
    void Field(const QString& AName, int AValue) { Field(AName, QString::number(AValue)); }
    // Booleans appear as the words True and False.
    void Field(const QString& AName, bool AValue)
    {
        Field(AName, AValue ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // Adds text as it is, with no line break of its own: a dump keeps its own line ends.
    void Append(const QString& AText) { mText += AText; }
    const QString& Text() const { return mText; }

private:
    QString mText;
};

// Tries in turn the dump the row already holds, one built from the package file by object index,
// then one built by object reference; failing those it writes the builder's error, or else a fixed
// "not available" line.
void AppendRawProperties(TInfoText& Info, const TQNConversationScanItem& ARow)
{
    if (!ARow.ObjectPropertiesText.isEmpty()) {
        Info.Append(ARow.ObjectPropertiesText);
        return;
    }
    QString dump;
    QString error;
    bool bDumped = false;
    if (!ARow.PackageFileName.isEmpty()) {
        // An ObjectIndex above 0 wins over ObjectReference. Without a package file name, or with
        // neither index nor reference, nothing is tried and error stays empty.
        if (ARow.ObjectIndex > 0)
            bDumped = TQNConversationsReader::TryBuildObjectPropertiesTextByIndex(ARow.PackageFileName,
                                                                                  ARow.ObjectIndex, dump, error);
        else if (!ARow.ObjectReference.isEmpty())
            bDumped = TQNConversationsReader::TryBuildObjectPropertiesText(ARow.PackageFileName, ARow.ObjectReference,
                                                                           dump, error);
    }
    // A build that fails with an empty error text also ends on the "not available" line.
    if (bDumped)
        Info.Append(dump);
    else if (!error.isEmpty())
        Info.Line(QStringLiteral("<Raw property dump error: ") + error + QLatin1Char('>'));
    else
        Info.Line(QStringLiteral("<Raw property dump is not available.>"));
}

} // namespace

// Enum and integer fields are cast to int so that the numeric Field overload is chosen.
QString BuildConversationInfoText(const TQNConversationScanItem& ARow)
{
    TInfoText info;
    info.Section(QStringLiteral("Selected conversation"));
    info.Field(QStringLiteral("Kind"), QNConversationItemKindName(ARow.Kind));
    info.Field(QStringLiteral("Level"), int(ARow.Level));
    info.Field(QStringLiteral("Caption"), ARow.Caption);
    info.Field(QStringLiteral("DetailText"), ARow.DetailText);

    info.Section(QStringLiteral("Package / Object"));
    info.Field(QStringLiteral("PackageFileName"), ARow.PackageFileName);
    info.Field(QStringLiteral("PackageName"), ARow.PackageName);
    info.Field(QStringLiteral("ObjectReference"), ARow.ObjectReference);
    info.Field(QStringLiteral("ObjectIndex"), int(ARow.ObjectIndex));
    info.Field(QStringLiteral("ObjectClassName"), ARow.ObjectClassName);

    info.Section(QStringLiteral("Conversation fields"));
    info.Field(QStringLiteral("ConversationName"), ARow.ConversationName);
    info.Field(QStringLiteral("MissionNumber"), int(ARow.MissionNumber));
    info.Field(QStringLiteral("MissionDescription"), ARow.MissionDescription);
    info.Field(QStringLiteral("AudioPackageName"), ARow.AudioPackageName);
    info.Field(QStringLiteral("SpeakerName / conOwnerName"), ARow.SpeakerName);
    info.Field(QStringLiteral("SpeakingToName"), ARow.SpeakingToName);
    info.Field(QStringLiteral("RequiredFlagsText"), ARow.RequiredFlagsText);

    info.Section(QStringLiteral("Event-related cached fields"));
    info.Field(QStringLiteral("EventLabel"), ARow.EventLabel);
    info.Field(QStringLiteral("TargetLabelsText"), ARow.TargetLabelsText);
    info.Field(QStringLiteral("SoundID"), int(ARow.SoundID));
    info.Field(QStringLiteral("SoundReference"), ARow.SoundReference);
    info.Field(QStringLiteral("ChoiceItems.Count"), int(ARow.ChoiceItems.size()));
    // Each choice gets a blank line and an indexed heading; its field names start with a tab, so
    // they stand indented under it, e.g. "\tSkillLevel = 3".
    for (qsizetype i = 0; i < ARow.ChoiceItems.size(); ++i) {
        const TQNConversationChoiceInfo& choice = ARow.ChoiceItems[i];
        info.Line(QString());
        info.Line(QStringLiteral("ChoiceItems[%1]:").arg(i));
        info.Field(QStringLiteral("\tTextLine"), choice.TextLine);
        info.Field(QStringLiteral("\tGoToLabel"), choice.GoToLabel);
        info.Field(QStringLiteral("\tbDisplayAsSpeech"), choice.bDisplayAsSpeech);
        info.Field(QStringLiteral("\tSoundID"), int(choice.SoundID));
        info.Field(QStringLiteral("\tSoundReference"), choice.SoundReference);
        info.Field(QStringLiteral("\tSkillReference"), choice.SkillReference);
        info.Field(QStringLiteral("\tSkillLevel"), int(choice.SkillLevel));
        info.Field(QStringLiteral("\tRequiredFlagsText"), choice.RequiredFlagsText);
    }

    info.Section(QStringLiteral("Random Label cache"));
    info.Field(QStringLiteral("RandomLabelsText"), ARow.RandomLabelsText);
    info.Field(QStringLiteral("RandomOptionsText"), ARow.RandomOptionsText);
    info.Field(QStringLiteral("bRandomCycleEvents"), ARow.bRandomCycleEvents);
    info.Field(QStringLiteral("bRandomCycleOnce"), ARow.bRandomCycleOnce);
    info.Field(QStringLiteral("bRandomCycleRandom"), ARow.bRandomCycleRandom);

    info.Section(QStringLiteral("Goal cache"));
    info.Field(QStringLiteral("GoalName"), ARow.GoalName);
    info.Field(QStringLiteral("GoalText"), ARow.GoalText);
    info.Field(QStringLiteral("bGoalCompleted"), ARow.bGoalCompleted);
    info.Field(QStringLiteral("bPrimaryGoal"), ARow.bPrimaryGoal);

    info.Section(QStringLiteral("Raw serialized package properties"));
    AppendRawProperties(info, ARow);
    return info.Text();
}

// ----- The dialog -----

TfrmConversationInfo::TfrmConversationInfo(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmConversationInfo"));
    resize(295, 506);
    QFont formFont = font();
    // Only the family changes; the inherited size and other attributes stay.
    formFont.setFamily(QNDesignFontFamily(QStringLiteral("Tahoma")));
    setFont(formFont);

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    synInfo = new TQNCodeEditor(pnlInfo);
    synInfo->setObjectName(QStringLiteral("synInfo"));
    auto* infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(synInfo);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(40);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(96, 28);
    btnOK->setDefault(true);
    auto* buttonLayout = new QHBoxLayout(pnlButtons);
    buttonLayout->setContentsMargins(8, 6, 8, 6);
    // The stretch pushes the fixed-size OK button to the right edge.
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(btnOK, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the editor all the height beyond the 40-pixel button panel.
    layout->addWidget(pnlInfo, 1);
    layout->addWidget(pnlButtons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // The editor takes Esc for itself; in this dialog Esc is the cancel button, which is OK.
    synInfo->KeyDownHandlers().Add([this](TQNCodeEditor&, int& AKey, Qt::KeyboardModifiers AShift) {
        if (AKey == Qt::Key_Escape && AShift == Qt::NoModifier) {
            // AKey is a reference, so setting it to 0 hands the editor a key of 0 instead of Esc;
            // the click then accepts the dialog through btnOKClick.
            AKey = 0;
            btnOK->click();
        }
    });
    // Runs last, once synInfo exists; it sets the defaults that ApplyEditorStyle may later
    // replace.
    FormCreate();
}

TfrmConversationInfo::~TfrmConversationInfo()
{
    // Members are destroyed after this body, but the child editor only later, in QDialog's
    // destructor; detaching first keeps the editor from holding mHighlighter once it is freed.
    synInfo->SetHighlighter(nullptr);
}

void TfrmConversationInfo::FormCreate()
{
    setWindowTitle(QStringLiteral("Conversation Info"));
    synInfo->SetReadOnly(true);
    synInfo->SetWordWrap(false);
    synInfo->SetCodeFolding(false);
    // Four-wide tabs line up the tab-indented multi-line values and choice fields of the report.
    synInfo->setIndentationsUseTabs(true);
    synInfo->setTabWidth(4);
    synInfo->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font(QNDesignFontFamily(QStringLiteral("Consolas")));
    font.setPointSize(10);
    font.setStyleHint(QFont::Monospace);
    font.setStyleStrategy(QFont::PreferAntialias);
    synInfo->SetEditorFont(font);
    synInfo->SetGutterShowLineNumbers(false);
    synInfo->setFrameShape(QFrame::NoFrame);
}

void TfrmConversationInfo::ApplyEditorStyle(const TQNCodeEditor& ASource)
{
    // The editor is detached before the old copy is freed, so it never points at a deleted
    // highlighter; a source without a highlighter leaves the editor with none.
    synInfo->SetHighlighter(nullptr);
    mHighlighter.reset();
    synInfo->AssignEditorSettings(ASource);
    if (ASource.Highlighter()) {
        // Each editor scans with a highlighter of its own.
        mHighlighter = ASource.Highlighter()->CreateCopy();
        // mHighlighter owns the copy and the editor only uses it, so the copy lives as long as the
        // dialog or until the next ApplyEditorStyle.
        synInfo->SetHighlighter(mHighlighter.get());
    }
    // Set again after AssignEditorSettings, so whatever it copied, the dialog ends read-only,
    // without menu and without frame.
    synInfo->SetReadOnly(true);
    synInfo->setContextMenuPolicy(Qt::NoContextMenu);
    synInfo->setFrameShape(QFrame::NoFrame);
}

bool TfrmConversationInfo::Execute(const TQNConversationScanItem& ARow, const TQNCodeEditor* AStyleSource)
{
    if (AStyleSource)
        ApplyEditorStyle(*AStyleSource);
    setWindowTitle(QStringLiteral("Conversation Info - ") + ARow.ConversationName);
    // The CR LF text is split and rejoined with LF, so the editor receives single LF line ends.
    synInfo->SetText(QNSplitTextLines(BuildConversationInfoText(ARow)).join(QLatin1Char('\n')));
    // Caret and scroll go back to the first line, so each Execute starts at the top.
    synInfo->SetCaretXY({1, 1});
    synInfo->SetTopLine(1);
    return QNRunModal(*this) == QDialog::Accepted;
}

void TfrmConversationInfo::btnOKClick()
{
    accept();
}

void TfrmConversationInfo::keyPressEvent(QKeyEvent* Event)
{
    // OK is the cancel button too: Esc closes with OK. Only the window frame gives "cancelled".
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        // Returning here keeps QDialog::keyPressEvent from treating this Esc as a cancel.
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}
