#pragma once
// A curve editor on a silent audio output with a clock the test moves, its message boxes
// answered and recorded, and the saved state of earlier tests forgotten.

#include "QNAudioOutput.h"
#include "QNSoundPlayer.h"
#include "QNPrompt.h"
#include "QNTestSamplePackages.h"
#include "uFrmCurveEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

// A player on the silent output that counts the pitches sent and can be told to fail.
class TCountingPlayer : public TQNSoundPlayer {
public:
    TCountingPlayer() : TQNSoundPlayer(std::make_shared<TQNNullAudioOutput>()) {}

    // Opening applies the kept pitch itself; only what the form sends afterwards counts.
    bool OpenMemory(QByteArrayView AData, QString& ErrorText) override
    {
        const bool bOpened = TQNSoundPlayer::OpenMemory(AData, ErrorText);
        SentPitches.clear();
        return bOpened;
    }
    bool SetPitchPosition(int AValue, QString& ErrorText) override
    {
        SentPitches.push_back(AValue);
        return TQNSoundPlayer::SetPitchPosition(AValue, ErrorText);
    }
    bool Pause(QString& ErrorText) override
    {
        if (bFailPause) {
            ErrorText = QStringLiteral("The device refused to pause.");
            return false;
        }
        return TQNSoundPlayer::Pause(ErrorText);
    }
    bool Play(bool bRestart, QString& ErrorText) override
    {
        PlayCalls.push_back(bRestart);
        PitchAtPlay.push_back(PitchPosition());
        return TQNSoundPlayer::Play(bRestart, ErrorText);
    }

    std::vector<int> SentPitches;
    std::vector<bool> PlayCalls;
    std::vector<int> PitchAtPlay;
    bool bFailPause = false;
};

struct TRecordedPrompt {
    TQNPromptKind Kind;
    QString Text;
};

class CurveEditorTest : public ::testing::Test {
protected:
    CurveEditorTest()
        : mPrompts([this](TQNPromptKind Kind, const QString& Text, unsigned) {
              Prompts.push_back({Kind, Text});
              return pbOk;
          })
    {
        GCurveEditorState = TQNCurveEditorSavedState();
    }
    ~CurveEditorTest() override { GCurveEditorState = TQNCurveEditorSavedState(); }

    // A new form (the previous one is freed first, saving its state as closing does).
    TfrmCurveEditor& Open()
    {
        mForm.reset();
        auto player = std::make_unique<TCountingPlayer>();
        mPlayer = player.get();
        mForm = std::make_unique<TfrmCurveEditor>(nullptr, std::move(player));
        mForm->SetTickSource([this] { return mTick; });
        return *mForm;
    }
    // Shown at its design size, so that the graph and the bar have their sizes.
    TfrmCurveEditor& OpenShown()
    {
        Open();
        mForm->resize(TfrmCurveEditor::ClientWidth, TfrmCurveEditor::ClientHeight);
        mForm->show();
        QApplication::processEvents();
        return *mForm;
    }

    template <typename T>
    T* Control(const char* Name) const
    {
        T* control = mForm->findChild<T*>(QLatin1StringView(Name));
        EXPECT_NE(control, nullptr) << Name;
        return control;
    }
    QString Text(const char* Name) const { return Control<QLabel>(Name)->text(); }
    QString Status() const { return Text("lblStatus"); }
    QPushButton* Button(const char* Name) const { return Control<QPushButton>(Name); }

    // Writes a package holding the WAV sound Every.UI.Beep; its full path.
    QString WriteSoundPackage()
    {
        const QString path = mDir.filePath(QStringLiteral("Every.u"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QNTestEveryKindPackage(64));
        return path;
    }
    // The form with the beep loaded as its preview sound.
    TfrmCurveEditor& OpenWithSound()
    {
        Open();
        mForm->ConfigureSound(QStringLiteral("Sound'Every.UI.Beep'"), WriteSoundPackage(), 200);
        EXPECT_FALSE(mForm->AudioData().isEmpty());
        return *mForm;
    }

    static void SendMouse(QWidget* Target, QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : Type == QEvent::MouseMove        ? Qt::MouseButtons(Button)
                                                                         : Qt::MouseButtons(Button);
        QMouseEvent event(Type, QPointF(At), QPointF(Target->mapToGlobal(At)),
                          Type == QEvent::MouseMove ? Qt::NoButton : Button, held, Qt::NoModifier);
        QApplication::sendEvent(Target, &event);
    }
    static void Hover(QWidget* Target, QPoint At)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(At), QPointF(Target->mapToGlobal(At)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Target, &event);
    }
    static void Click(QWidget* Target, QPoint At)
    {
        SendMouse(Target, QEvent::MouseButtonPress, At);
        SendMouse(Target, QEvent::MouseButtonRelease, At);
    }
    static void Drag(QWidget* Target, QPoint From, QPoint To)
    {
        SendMouse(Target, QEvent::MouseButtonPress, From);
        SendMouse(Target, QEvent::MouseMove, To);
        SendMouse(Target, QEvent::MouseButtonRelease, To);
    }

    std::vector<TRecordedPrompt> Prompts;
    std::uint64_t mTick = 1000;
    TCountingPlayer* mPlayer = nullptr;
    std::unique_ptr<TfrmCurveEditor> mForm;

private:
    TQNScopedPromptHandler mPrompts;
    QTemporaryDir mDir;
};
