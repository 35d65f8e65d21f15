/*
 * Turns one parsed call into a raw draw command. The call's receiver must end in the identifier gc
 * and its method name must match a draw command kind's text. TryCreateCommand checks the receiver
 * first and the kind second. Only then does it allocate the command and copy the call's name,
 * arguments and location, taking the file name from the statement.
 */
#include "QNWindowDrawCommandParser.h"

#include "QNWindowReferenceText.h"

TQNWindowDrawCommandKind TQNWindowDrawCommandParser::MethodNameToCommandKind(const QString& MethodName)
{
    const QString name = QNWindowTrimmedText(MethodName);
    // Tries every kind between wdckUnknown and the count, so the enum's values must be contiguous
    // after wdckUnknown; the first case-insensitive match wins.
    for (int kind = wdckUnknown + 1; kind < QNWindowDrawCommandKindCount; ++kind) {
        const auto candidate = static_cast<TQNWindowDrawCommandKind>(kind);
        if (name.compare(QNWindowDrawCommandKindToString(candidate), Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return wdckUnknown;
}

bool TQNWindowDrawCommandParser::IsGraphicsContextReceiver(const QString& ReceiverText)
{
    return QNLastWindowIdentifier(ReceiverText).compare(QLatin1StringView("gc"), Qt::CaseInsensitive) == 0;
}

bool TQNWindowDrawCommandParser::TryCreateCommand(const TQNWindowCodeStatement* Statement,
                                                  const TQNWindowCodeCall* CodeCall,
                                                  std::unique_ptr<TQNWindowRawDrawCommand>& Command) const
{
    // Reset first, so that each false return leaves the caller holding a null command.
    Command.reset();
    if (!Statement || !CodeCall || !IsGraphicsContextReceiver(CodeCall->ReceiverText))
        return false;
    const TQNWindowDrawCommandKind kind = MethodNameToCommandKind(CodeCall->MethodName);
    if (kind == wdckUnknown)
        return false;
    Command = std::make_unique<TQNWindowRawDrawCommand>();
    Command->Kind = kind;
    Command->MethodName = CodeCall->MethodName;
    Command->Arguments = CodeCall->Arguments;
    Command->SourceFileName = Statement->SourceFileName;
    Command->Line = CodeCall->Line;
    Command->Column = CodeCall->Column;
    Command->StartPos = CodeCall->StartPos;
    Command->EndPos = CodeCall->EndPos;
    return true;
}
