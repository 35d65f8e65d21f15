// Draw analysis: every node's DrawWindow and PostDrawWindow run statically after the tree is
// built, following helpers and Super calls, and each graphics-context call becomes a draw
// command with its evaluated arguments, texture and text, outputs and conditions.
#include "QNWindowDesignAnalyzer.h"

#include "QNProjectIndex.h"
#include "QNWindowReferenceText.h"

namespace {

// The texture and the text argument of each kind, -1 for none.
struct TDrawArguments {
    TQNWindowDrawCommandKind Kind;
    int Texture;
    int Text;
};

// Each entry gives zero-based positions in the parsed call's argument list. For example,
// DrawStretchedTexture takes its texture from the ninth argument, and DrawText takes its text from
// the fifth.
constexpr TDrawArguments kDrawArguments[] = {
    {wdckDrawPattern, 6, -1}, {wdckDrawTexture, 6, -1}, {wdckDrawStretchedTexture, 8, -1},
    {wdckDrawIcon, 2, -1},    {wdckDrawBox, 7, -1},     {wdckGetTextExtent, -1, 3},
    {wdckDrawText, -1, 4},
};

// Does a linear search of the table and returns the first entry that matches. A kind that is not
// listed gets -1 for both, so callers can run the same bounds check on every kind.
TDrawArguments DrawArgumentsOf(TQNWindowDrawCommandKind Kind)
{
    for (const TDrawArguments& arguments : kDrawArguments) {
        if (arguments.Kind == Kind)
            return arguments;
    }
    return {Kind, -1, -1};
}

} // namespace

void TQNWindowDesignAnalyzer::AnalyzeNodeDrawing(TQNWindowDesignNode* Node, const QString& ClassName)
{
    if (!Node || !mProjectIndex)
        return;
    // Clearing first means that analyzing a node again replaces its commands rather than adding
    // duplicates.
    Node->DrawCommands.clear();
    TQNWindowExecutionEnvironment* environment = GetEnvironment(Node);
    // Binds gc to a known text value, so expressions that name gc evaluate to something known
    // instead of an unresolved name.
    environment->Values.insert_or_assign(QStringLiteral("gc"), TQNWindowPropertyValue::KnownText(QStringLiteral("GC")));

    // AddDrawCommand reads mDrawPhase to tag each command. Restoring it afterwards leaves the
    // caller's phase unchanged if this runs nested.
    const TQNWindowDrawPhase savedPhase = mDrawPhase;
    const std::pair<TQNWindowDrawPhase, QString> phases[] = {
        {wdpDrawWindow, QStringLiteral("DrawWindow")},
        {wdpPostDrawWindow, QStringLiteral("PostDrawWindow")},
    };
    // DrawWindow runs before PostDrawWindow, so its commands come first in Node->DrawCommands. A
    // class that lacks either function skips that phase. Both phases share one environment, so
    // values assigned in DrawWindow are visible in PostDrawWindow.
    for (const auto& [phase, functionName] : phases) {
        mDrawPhase = phase;
        const TQNSymbol* function = nullptr;
        TQNWindowFunctionResult ignored;
        if (FindFunction(ClassName, functionName, function))
            RunFunctionBody(Node, environment, function, true, ignored);
    }
    mDrawPhase = savedPhase;
}

TQNWindowDesignAnalyzer::TStatementFlow
TQNWindowDesignAnalyzer::ExecuteDrawStatement(const TRun& Run, const TQNWindowCodeStatement& Statement)
{
    // A statement that ShouldExecuteStatement rejects, or that lacks a node, environment or
    // function, lets the run continue as Normal. Break, continue and return are reported before
    // any of the statement's calls are recorded.
    if (!Run.Node || !Run.Environment || !Run.Function ||
        !ShouldExecuteStatement(Run.Node, Run.Environment, Statement, Run.ClassName))
        return TStatementFlow::Normal;
    if (Statement.bIsBreakStatement)
        return TStatementFlow::Break;
    if (Statement.bIsContinueStatement)
        return TStatementFlow::Continue;
    if (Statement.bIsReturnStatement)
        return TStatementFlow::Return;

    // A mutation with no calls takes the runtime mutation path. Otherwise any assignment is stored
    // before the statement's calls are turned into commands.
    if (Statement.Calls.empty() && IsMutationStatement(Statement))
        ApplyRuntimeMutation(Run.Node, Run.Environment, nullptr, Statement.Text, Run.ClassName);
    else
        ApplyDrawAssignment(Run, Statement);

    for (const TQNWindowCodeCall& call : Statement.Calls) {
        // A super call to the method of the same name (case-insensitive), such as super.DrawWindow
        // inside DrawWindow, runs the parent's body instead of adding a command. Every other call
        // may add a command if the parser recognizes it, and may also run as a helper.
        if (call.ReceiverText == QLatin1StringView("super") &&
            call.MethodName.compare(Run.Function->Name, Qt::CaseInsensitive) == 0) {
            ExecuteSuperFunction(Run, call, Statement);
            continue;
        }
        AddDrawCommand(Run, call, Statement);
        TryExecuteDrawHelperFunction(Run, call);
    }
    return TStatementFlow::Normal;
}

void TQNWindowDesignAnalyzer::StoreDrawValue(TQNWindowExecutionEnvironment* Environment, const QString& Key,
                                             const TQNWindowPropertyValue& Value, bool bSymbolicNames)
{
    // With bSymbolicNames, the key is bound to a symbolic reference to itself rather than to
    // Value. This is used for outputs whose value the analysis cannot know.
    Environment->Values.insert_or_assign(Key, bSymbolicNames ? TQNWindowPropertyValue::Symbolic(Key) : Value);
    // self.width is also the node's width; winA.width is not: it belongs to another window.
    const qsizetype dot = Key.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 rules out keys with no dot or only a leading dot. The prefix before the last dot
    // must be exactly self, so self.a.b is not mirrored because its prefix is self.a.
    if (dot <= 0 || QStringView(Key).left(dot) != QLatin1StringView("self"))
        return;
    const QString member = Key.mid(dot + 1);
    // The member is empty for a key that ends in a dot, such as "self.".
    if (!member.isEmpty())
        Environment->Values.insert_or_assign(member, bSymbolicNames ? TQNWindowPropertyValue::Symbolic(member) : Value);
}

void TQNWindowDesignAnalyzer::ApplyDrawAssignment(const TRun& Run, const TQNWindowCodeStatement& Statement)
{
    // Statements with no target, or with a target that cannot be resolved, store nothing. The
    // value is evaluated against the current environment.
    if (Statement.AssignmentTarget.isEmpty())
        return;
    const QString key = ResolveAssignmentTarget(Statement.AssignmentTarget, Run.Node, Run.ClassName, Run.Environment);
    if (key.isEmpty())
        return;
    StoreDrawValue(Run.Environment, key,
                   EvaluateExpression(Statement.AssignmentExpression, Run.Node, Run.ClassName, Run.Environment), false);
}

void TQNWindowDesignAnalyzer::AddDrawCommand(const TRun& Run, const TQNWindowCodeCall& Call,
                                             const TQNWindowCodeStatement& Statement)
{
    std::unique_ptr<TQNWindowRawDrawCommand> raw;
    // Only calls the draw command parser recognizes become commands; any other call adds nothing
    // here.
    if (!mDrawCommandParser.TryCreateCommand(&Statement, &Call, raw))
        return;
    auto command = std::make_unique<TQNWindowDrawCommand>();
    command->Phase = mDrawPhase;
    command->Kind = raw->Kind;
    // PushGC and GetFontHeight return their result through the statement's assignment target, so
    // that target is kept as ResultTarget.
    if (raw->Kind == wdckPushGC || raw->Kind == wdckGetFontHeight)
        command->ResultTarget =
            ResolveAssignmentTarget(Statement.AssignmentTarget, Run.Node, Run.ClassName, Run.Environment);
    command->SourceBinding =
        CreateCallBinding(&Statement, &Call, raw->MethodName + QStringLiteral("()"), wsbkMethodCall);
    // The statement's conditions are copied so each command records the conditions under which it
    // was reached.
    for (const TQNWindowCodeCondition& condition : Statement.Conditions)
        command->Conditions.push_back({condition.ExpressionText, condition.bNegated});

    for (qsizetype i = 0; i < raw->Arguments.size(); ++i) {
        const QString& text = raw->Arguments.at(i);
        // PopGC's argument and GetTextExtent's outputs are written by the call, never read.
        const bool bOutput = raw->Kind == wdckPopGC || (raw->Kind == wdckGetTextExtent && (i == 1 || i == 2));
        command->Arguments.push_back(bOutput ? TQNWindowPropertyValue::Symbolic(text)
                                             : EvaluateExpression(text, Run.Node, Run.ClassName, Run.Environment));
        command->ArgumentExpressions.append(text);
    }

    if (raw->Kind == wdckGetTextExtent) {
        // GetTextExtent writes its second and third arguments. If the call has too few arguments,
        // an empty target is appended so that OutputTargets always holds two entries in position.
        // Resolved outputs are stored symbolically, so later expressions read a named symbol
        // instead of an older value.
        for (qsizetype i = 1; i <= 2; ++i) {
            if (raw->Arguments.size() <= i) {
                command->OutputTargets.append(QString());
                continue;
            }
            const QString key = ResolveAssignmentTarget(raw->Arguments.at(i), Run.Node, Run.ClassName, Run.Environment);
            command->OutputTargets.append(key);
            if (!key.isEmpty())
                StoreDrawValue(Run.Environment, key, TQNWindowPropertyValue(), true);
        }
    } else if (raw->Kind == wdckGetFontHeight && !command->ResultTarget.isEmpty()) {
        StoreDrawValue(Run.Environment, command->ResultTarget, TQNWindowPropertyValue(), true);
    }

    // Texture and text are taken from the evaluated Arguments. An index past the end of a short
    // call leaves them unset; for example, DrawText with three arguments has text index 4, which
    // is not below 3.
    const TDrawArguments indexes = DrawArgumentsOf(raw->Kind);
    if (indexes.Texture >= 0 && indexes.Texture < static_cast<int>(command->Arguments.size()))
        command->TextureValue = command->Arguments[indexes.Texture];
    if (indexes.Text >= 0 && indexes.Text < static_cast<int>(command->Arguments.size()))
        command->TextValue = command->Arguments[indexes.Text];
    Run.Node->DrawCommands.push_back(std::move(command));
}

bool TQNWindowDesignAnalyzer::TryExecuteDrawHelperFunction(const TRun& Run, const TQNWindowCodeCall& Call)
{
    TQNWindowDesignNode* node = Run.Node;
    TQNWindowExecutionEnvironment* environment = Run.Environment;
    // Only calls that are unqualified or made on self run here. Returns true only when a helper
    // body was run.
    if (!node || !environment || !Run.Function || !mProjectIndex)
        return false;
    if (!Call.ReceiverText.isEmpty() && Call.ReceiverText != QLatin1StringView("self"))
        return false;

    const TQNSymbol* helper = nullptr;
    // The node's class is searched first, then the class that owns the running function.
    if (!FindFunction(node->ClassName, Call.MethodName, helper) &&
        !FindFunction(Run.Function->OwnerClassName(), Call.MethodName, helper))
        return false;
    const TQNFoldRange* foldRange = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindFunctionFoldRange(helper, foldRange) ||
        !mProjectIndex->FindParsedFileByClass(helper->OwnerClassName(), file))
        return false;

    // All arguments are evaluated in the caller's names before any parameter is bound, so
    // Helper(b, a) with parameters a and b swaps them rather than reading a bound one.
    std::vector<std::pair<QString, TQNWindowPropertyValue>> bound;
    // Parameters are matched by owner function name (case-insensitive) and bound by position in
    // the file's symbol order. A parameter without a matching argument becomes Unknown, named
    // after the parameter.
    for (const auto& symbol : file->Symbols) {
        if (symbol->Kind != uskParameter || symbol->OwnerFunctionName().compare(helper->Name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype position = static_cast<qsizetype>(bound.size());
        bound.emplace_back(QNNormalizeWindowReference(symbol->Name),
                           position < Call.Arguments.size()
                               ? EvaluateExpression(Call.Arguments.at(position), node, Run.ClassName, environment)
                               : TQNWindowPropertyValue::Unknown(symbol->Name));
    }
    // Earlier values of the parameter names are saved, and names that did not exist are noted, so
    // that after the body the caller's bindings return. Other values the helper assigns, such as
    // self.x, stay in the environment.
    std::vector<std::pair<QString, TQNWindowPropertyValue>> saved;
    QStringList absent;
    for (const auto& [key, value] : bound) {
        const auto present = environment->Values.find(key);
        if (present != environment->Values.end())
            saved.emplace_back(key, present->second);
        else
            absent.append(key);
        environment->Values.insert_or_assign(key, value);
    }

    TQNWindowFunctionResult ignored;
    // The helper's result is discarded. Any commands it issues are added to the same node, in the
    // current phase.
    RunFunctionBody(node, environment, helper, true, ignored);

    for (const QString& key : std::as_const(absent))
        environment->Values.erase(key);
    for (const auto& [key, value] : saved)
        environment->Values.insert_or_assign(key, value);
    return true;
}
