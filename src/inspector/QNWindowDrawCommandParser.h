#pragma once
// Recognises the calls of a parsed statement that go to a graphics context (a receiver whose
// last identifier is gc: gc, self.gc, owner.gc) and name one of the recorded graphics-context
// methods. Stateless; user-interface thread only.

#include "QNWindowCodeParser.h"
#include "QNWindowDesignModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// A recognised graphics-context call; the location runs from the method name to the closing
// parenthesis.
class TQNWindowRawDrawCommand {
public:
    TQNWindowDrawCommandKind Kind = wdckUnknown;
    QString MethodName;    // as written
    QStringList Arguments; // the call's argument texts
    QString SourceFileName;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;
};

class TQNWindowDrawCommandParser {
public:
    // True with a new command that the caller owns when the call is a recorded method on a
    // graphics context; false with a null command otherwise, and for a missing statement or
    // call.
    bool TryCreateCommand(const TQNWindowCodeStatement* Statement, const TQNWindowCodeCall* CodeCall,
                          std::unique_ptr<TQNWindowRawDrawCommand>& Command) const;

    // The kind whose display text equals the trimmed name ignoring case; wdckUnknown for any
    // other name.
    static TQNWindowDrawCommandKind MethodNameToCommandKind(const QString& MethodName);
    // The last run of identifier characters of the receiver, ignoring what follows it, is
    // "gc" (any case). A call without receiver never is.
    static bool IsGraphicsContextReceiver(const QString& ReceiverText);
};
