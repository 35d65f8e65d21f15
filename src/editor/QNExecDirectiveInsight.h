#pragma once
// Completion of compiler directive lines: a line whose first non-blank character is "#"
// completes its directive word, and for exec, forceexec and alwaysexec the SafeExec command,
// its sub-command, its NAME= parameters and typical values. All command knowledge is built
// in; nothing is read from files. Stateless free routines; any thread.

#include "QNCompletionItem.h"

#include <QString>

#include <vector>

// One blank-separated token of the directive line; quotes stay in the text and a quoted part
// keeps its blanks. Columns are 1-based and inclusive.
struct TQNExecToken {
    QString Text;
    int StartColumn = 0;
    int EndColumn = 0;
};
using TQNExecTokenList = std::vector<TQNExecToken>;

// One NAME= parameter of a command.
struct TQNExecParamInfo {
    QString Name; // upper case
    bool bRequired = false;
    bool bFileName = false;     // the value is a quoted file path
    bool bBooleanValue = false; // 1 or 0
    bool bNumericValue = false;
    QString DocComment;
};
using TQNExecParamInfoArray = std::vector<TQNExecParamInfo>;

// The entry. True when the first character of S that is not a tab or a space is "#" (also
// when nothing is added): the caller then shows these items and asks nobody else. Items are
// appended (kind uskImport, the category as type); StartColumn is where the completed word
// starts and CurrentInput the text typed of it. On False: StartColumn is the caret column
// and CurrentInput empty. Text after the caret is never looked at.
bool TryCollectExecDirectiveCompletionItems(const QString& S, int CaretColumn, TQNCompletionItemList& Items,
                                            int& StartColumn, QString& CurrentInput);

// The steps, for tests.
bool IsWhiteSpaceChar(QChar C);
// 1-based position of the first character that is not a tab or a space; 0 when none.
int FirstNonSpacePosition(const QString& S);
// Tokens of S between FromColumn and ToColumn (inclusive); bEndsWithWhiteSpace when the
// character at ToColumn is a blank (also when there is no token).
TQNExecTokenList TokenizeExecPrefix(const QString& S, int FromColumn, int ToColumn, bool& bEndsWithWhiteSpace);
// A token "NAME=value" with a non-empty trimmed name.
bool TokenHasEquals(const QString& Text, QString& Name, QString& Value);
// The token's name part when it has one (TokenHasEquals), else its text.
QString GetCommandTokenText(const TQNExecToken& Token);
bool DirectiveIsSafeExec(const QString& Directive);
bool CommandNeedsSubCommand(const QString& Command);
// The parameter table of a command and sub-command (empty for an unknown pair).
TQNExecParamInfoArray GetParamsForCommand(const QString& Command, const QString& SubCommand);
QString BuildParamInsertText(const TQNExecParamInfo& Param);
int BuildParamCaretDelta(const TQNExecParamInfo& Param);
