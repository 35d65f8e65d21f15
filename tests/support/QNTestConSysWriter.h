#pragma once
// Deus Ex conversation objects (ConSys) for tests, benchmarks and fuzz seeds, written into a
// package by TQNTestPackageWriter: mission lists, conversation lists, link items,
// conversations, flag chains, events, speeches and choices, with the property names and tag
// types the game writes (texts as Str tags of Windows-1252 characters). Chains may point
// forward or loop: their objects are reserved first and written when the chain is complete.

#include "QNTestPackageWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TQNTestConSysWriter {
public:
    using TFill = std::function<void(TQNTestProperties&)>;

    explicit TQNTestConSysWriter(TQNTestPackageWriter& AWriter);
    TQNTestPackageWriter& Writer() { return mWriter; }

    // A Str tag of Windows-1252 characters, zero-terminated (positive length).
    static void Text(TQNTestProperties& Properties, const QString& AName, const QString& AText);

    // An export of the class (imported from ConSys) with the tags Fill writes and the bytes
    // behind "None"; its object index.
    int Object(const QString& AClassName, const QString& AObjectName, const TFill& Fill = {},
               const QByteArray& ATrailing = QByteArray());
    // An export written later with SetObject.
    int Reserve(const QString& AClassName, const QString& AObjectName);
    void SetObject(int AObjectIndex, const TFill& Fill, const QByteArray& ATrailing = QByteArray());

    // Link items (ConItem), each "conObject" a target and "next" the following item; the last
    // points back to item ALoopTo when it is 0 or more. The first item's index; 0 for none.
    int ItemChain(const std::vector<int>& ATargets, int ALoopTo = -1);
    int MissionList(const QString& AObjectName, const std::vector<int>& AConversationLists);
    // "missionNumber" only when given, "missionDescription" only when not empty.
    int ConversationList(const QString& AObjectName, std::optional<int> ANumber, const QString& ADescription,
                         const std::vector<int>& AConversations);

    struct TConversation {
        QString ConName; // none when empty
        QString Description;
        QString OwnerName;
        QString AudioPackageName;
        int FlagRefList = 0;
        int EventList = 0;
    };
    int Conversation(const QString& AObjectName, const TConversation& AConversation);

    struct TFlag {
        QString Name; // none when empty
        bool bValue = true;
        int Expiration = 0;
    };
    int FlagChain(const std::vector<TFlag>& AFlags, int ALoopTo = -1);

    int Speech(const QString& AText, int ASoundID = -1);

    struct TChoice {
        QString Text;
        QString Label;
        int SkillNeeded = 0; // object index
        int SkillLevel = -1; // written when 0 or more
        int SoundID = -1;    // written when 0 or more
        int FlagRef = 0;
        bool bDisplayAsSpeech = false;
    };
    int ChoiceChain(const std::vector<TChoice>& AChoices);

    struct TEvent {
        QString ClassName; // "ConEventSpeech", ...
        QString Label;
        TFill Fill;
        QByteArray Trailing;
    };
    // Events linked by "nextEvent"; the last points back to event ALoopTo when it is 0 or more.
    int EventChain(const std::vector<TEvent>& AEvents, int ALoopTo = -1);

    // The bytes a Random Label event keeps behind its properties, in one of the four layouts:
    // 0 count and lengths 32-bit, 1 count 32-bit and lengths compact, 2 count compact and
    // lengths 32-bit, 3 both compact. Labels are zero-terminated Windows-1252, or UTF-16 with
    // bUtf16 (negative lengths).
    static QByteArray RandomLabelData(int ALayout, const QStringList& ALabels, bool bUtf16 = false);

private:
    struct TLink {
        QString ClassName;
        QString ObjectName;
        TFill Fill;
        QByteArray Trailing;
    };
    // Reserves the chain's objects, then writes each with ANextName pointing at the next one.
    int Linked(const std::vector<TLink>& ALinks, const QString& ANextName, int ALoopTo);
    TQNTestExportData Data(const TFill& Fill, const QByteArray& ATrailing);

    TQNTestPackageWriter& mWriter;
};

// A conversation package with every shape the readers know, in the given package version:
// a mission list reaching two missions (7 and an absent number), one conversation with two
// required flags and an event chain holding every event class, an unknown ConEvent class,
// choices, a looping tail, and a second conversation whose chain is empty. AddMore may append
// objects behind them (the sample's object indices stay the same).
QByteArray QNTestConversationPackage(int AVersion = 64, const QString& APackageName = QStringLiteral("DeusExConText"),
                                     const std::function<void(TQNTestConSysWriter&)>& AddMore = nullptr);
