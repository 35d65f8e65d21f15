// The analyzer's execution: AnalyzeClass and its phases, InitWindow, function bodies run
// statement by statement (conditions, loops, break, continue, return), Super calls, script
// functions called on windows with their parameters, assignments and runtime mutations.
#include "QNWindowDesignAnalyzer.h"

#include "QNProjectIndex.h"
#include "QNTypeNames.h"
#include "QNWindowReferenceText.h"

#include <algorithm>
#include <cmath>

namespace {

// Matches the whole text against the name with case ignored, so "newchild" and "NewChild" match
// but "NewChildren" does not.
bool IsNamed(const QString& Text, QLatin1StringView Name)
{
    return Text.compare(Name, Qt::CaseInsensitive) == 0;
}

// The declared type of a parameter or local without its modifiers.
QString ExtractParameterTypeName(const QString& TypeText)
{
    return QNLastWordExcept(TypeText,
                            {QLatin1StringView("optional"), QLatin1StringView("out"), QLatin1StringView("coerce"),
                             QLatin1StringView("skip"), QLatin1StringView("const"), QLatin1StringView("local")});
}

// Whether a parameter's declared type carries the out modifier.
bool IsOutParameter(const QString& TypeText)
{
    // simplified() trims the text and turns each run of whitespace into one space, so the split
    // gives clean words; "optional out int" yields three words and matches, while a word such as
    // "outer" does not.
    const QStringList words = TypeText.simplified().split(QLatin1Char(' '));
    return std::any_of(words.begin(), words.end(),
                       [](const QString& Word) { return IsNamed(Word, QLatin1StringView("out")); });
}

// The comparison operators of conditions, in the order they are looked for.
constexpr QStringView kComparisonOperators[] = {u"==", u"!=", u"<=", u">=", u"<", u">"};

// Callers pass only entries of kComparisonOperators, so any operator not tested above is ">". With
// NaN on either side, every operator gives false except "!=".
bool Compare(double Left, QStringView Operator, double Right)
{
    if (Operator == u"==")
        return Left == Right;
    if (Operator == u"!=")
        return Left != Right;
    if (Operator == u"<=")
        return Left <= Right;
    if (Operator == u">=")
        return Left >= Right;
    if (Operator == u"<")
        return Left < Right;
    return Left > Right;
}

// The key form of a call as it would stand alone: receiver.method(arguments).
QString CallKey(const TQNWindowCodeCall& Call)
{
    // Arguments are rejoined with bare commas inside the normalized call text; the receiver is
    // prefixed afterwards, so for receiver "Panel", method GetA and arguments "1" and "2" the key
    // is "Panel." followed by the normalized "GetA(1,2)".
    const QString call = QNNormalizeWindowReference(Call.MethodName + QLatin1Char('(') +
                                                    Call.Arguments.join(QLatin1Char(',')) + QLatin1Char(')'));
    return Call.ReceiverText.isEmpty() ? call : Call.ReceiverText + QLatin1Char('.') + call;
}

// Text = Name(Inner) where the "(" after Name is closed by the last character.
bool SplitSingleArgumentCall(const QString& Text, QString& Name, QString& Inner)
{
    // A "(" at position 0 means there is no name in front of it, and a missing "(" means the text
    // is no call, so both are rejected.
    const qsizetype open = Text.indexOf(QLatin1Char('('));
    if (open <= 0 || !Text.endsWith(QLatin1Char(')')))
        return false;
    // Depth counting finds where the first "(" closes; if it closes anywhere before the last
    // character, the text is two groups, as in "int(a)+f(b)", and is not one call.
    int depth = 0;
    for (qsizetype i = open; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('('))
            ++depth;
        else if (Text[i] == QLatin1Char(')') && --depth == 0 && i != Text.size() - 1)
            return false;
    }
    Name = QNWindowTrimmedText(QStringView(Text).left(open));
    // The inner text drops the opening "(" and the final ")": for "float(x)", open is 5 and size
    // 8, so mid(6, 1) gives "x".
    Inner = Text.mid(open + 1, Text.size() - open - 2);
    // Only one top-level argument counts, so "int(f(a,b))" passes with inner "f(a,b)", while
    // "Max(a,b)" fails because its inner text splits into two.
    return QNSplitTopLevelCommas(Inner).size() == 1;
}

} // namespace

// --- Entry points -----------------------------------------------------------------------------

bool TQNWindowDesignAnalyzer::IsWindowClass(const QString& AClassName)
{
    // Without an index or a name the answer is false, and nothing is cached.
    if (!mProjectIndex || AClassName.isEmpty())
        return false;
    const QString cacheKey = QNNormalizeWindowReference(AClassName);
    const auto cached = mWindowClasses.find(cacheKey);
    if (cached != mWindowClasses.end())
        return cached->second;
    bool bWindow = false;
    QSet<QString> seen;
    // Walks from the class up its parent chain until it meets the base window class, runs out of
    // parents, or meets a class it has already seen, which ends a cyclic chain such as A extends
    // B, B extends A.
    for (QString current = AClassName; !current.isEmpty(); current = mProjectIndex->GetParentClassName(current)) {
        // A qualified name (Extension.Window) names the class after its last period.
        const QString key = QNNormalizeWindowReference(QNExtractClassNameFromQualifiedName(current));
        if (key == QLatin1StringView("window")) {
            bWindow = true;
            break;
        }
        if (seen.contains(key))
            break;
        seen.insert(key);
        // Each class is indexed before its parent name is asked for on the next pass of the loop.
        mProjectIndex->EnsureClassIndexed(current);
    }
    // Outside an analysis the index may change before the next question.
    if (mModel)
        mWindowClasses.emplace(cacheKey, bWindow);
    return bWindow;
}

std::unique_ptr<TQNWindowDesignModel> TQNWindowDesignAnalyzer::AnalyzeClass(const QString& AClassName)
{
    // Clears whatever an earlier analysis left behind before the new model exists.
    ResetAnalysis();
    // The model must exist before IsWindowClass runs, because that method caches its answers only
    // while mModel is set.
    mModel = std::make_unique<TQNWindowDesignModel>();
    mModel->ClassName = AClassName;
    // A class that is not a window gets only this error and a model with no nodes.
    if (!IsWindowClass(AClassName)) {
        mModel->AddDiagnostic(
            wdsError, QStringLiteral("The selected class is not a descendant of Extension.Window: ") + AClassName,
            QString(), 0, 0);
    } else {
        // The root node stands for the analyzed class itself and has no parent.
        TQNWindowDesignNode* root = mModel->AddNode(QStringLiteral("Self"), AClassName, nullptr);
        AddClassDeclarationBinding(root, AClassName);
        // When the class declaration was found, a copy of its binding becomes the first step of
        // the root's creation trace.
        if (!root->Bindings.empty())
            root->CreationTrace.push_back(root->Bindings.front()->Clone());
        // Defaults are applied before InitWindow runs, so conditions and expressions in the script
        // can be decided from default properties.
        ApplyClassDefaults(root, AClassName);
        AnalyzeNodeInitialization(root, AClassName);
        // Drawing creates no nodes: the list stays as it is while it is walked.
        for (const auto& node : mModel->Nodes)
            SynchronizeNodePropertiesToEnvironment(node.get());
        // Each node is drawn with its own class, so child windows run their own drawing code.
        for (const auto& node : mModel->Nodes)
            AnalyzeNodeDrawing(node.get(), node->ClassName);
    }
    // The model is moved out before the reset, since ResetAnalysis releases mModel and would
    // destroy it.
    std::unique_ptr<TQNWindowDesignModel> model = std::move(mModel);
    ResetAnalysis();
    return model;
}

// Puts every piece of per-analysis state back to its start, including the caches of source text,
// parsed bodies, local names and window classes, so no answer carries over from one analysis to
// the next.
void TQNWindowDesignAnalyzer::ResetAnalysis()
{
    mModel.reset();
    mEnvironments.clear();
    mCallStack.clear();
    mFunctionStack.clear();
    mInitializedNodes.clear();
    mResolvingIdentifiers.clear();
    mReportedRuntimeSkips.clear();
    mActiveNode = nullptr;
    mActiveEnvironment = nullptr;
    mEvaluationClassName.clear();
    mDrawPhase = wdpDrawWindow;
    mChildNestingDepth = 0;
    mDefaultDepth = 0;
    mLoopPassesTaken = 0;
    bLoopBudgetReported = false;
    mStatementsRun = 0;
    bStatementBudgetReported = false;
    mSourceTexts.clear();
    mUnreadableFiles.clear();
    mParsedBodies.clear();
    mLocalNames.clear();
    mWindowClasses.clear();
    mClassChains.clear();
    mImplicitProperties.clear();
    mFunctions.clear();
}

void TQNWindowDesignAnalyzer::AnalyzeNodeInitialization(TQNWindowDesignNode* Node, const QString& ClassName)
{
    // mInitializedNodes makes each node's InitWindow run at most once per analysis, however often
    // it is asked for.
    if (!Node || !mProjectIndex || mInitializedNodes.contains(Node->ID))
        return;
    // The node is marked before the lookup, so a class without InitWindow is also not looked up
    // again.
    mInitializedNodes.insert(Node->ID);
    TQNWindowExecutionEnvironment* environment = GetEnvironment(Node);
    const TQNSymbol* function = nullptr;
    if (!FindFunction(ClassName, QStringLiteral("InitWindow"), function))
        return;
    // The trace entry names the class that owns the found function, in the form
    // "Owner.InitWindow()".
    Node->CreationTrace.push_back(
        CreateSymbolBinding(function, wsbkMethodCall,
                            function->OwnerClassName() + QLatin1Char('.') + function->Name + QStringLiteral("()")));
    ExecuteFunction(Node, environment, function);
}

void TQNWindowDesignAnalyzer::AddClassDeclarationBinding(TQNWindowDesignNode* Node, const QString& ClassName)
{
    const TQNSymbol* symbol = nullptr;
    if (!Node || !mProjectIndex || !mProjectIndex->FindClass(ClassName, symbol))
        return;
    // The binding's text reads "class " followed by the class name.
    Node->Bindings.push_back(CreateSymbolBinding(symbol, wsbkClassDeclaration, QStringLiteral("class ") + ClassName));
}

// --- Function bodies -------------------------------------------------------------------------------

void TQNWindowDesignAnalyzer::ExecuteFunction(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                              const TQNSymbol* Function)
{
    // Runs the body and discards any returned value.
    ExecuteFunctionWithResult(Node, Environment, Function);
}

TQNWindowFunctionResult TQNWindowDesignAnalyzer::ExecuteFunctionWithResult(TQNWindowDesignNode* Node,
                                                                           TQNWindowExecutionEnvironment* Environment,
                                                                           const TQNSymbol* Function)
{
    // The result stays empty when the body never returns a value or when the run stops before its
    // first statement.
    TQNWindowFunctionResult result = TQNWindowFunctionResult::Empty();
    RunFunctionBody(Node, Environment, Function, false, result);
    return result;
}

void TQNWindowDesignAnalyzer::RunFunctionBody(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                              const TQNSymbol* Function, bool bDrawing, TQNWindowFunctionResult& Result)
{
    // A missing node or function, or a call outside an analysis, runs nothing and leaves the
    // result empty.
    if (!Node || !Function || !mModel)
        return;
    const QString& fileName = Function->SourceFileName();
    const QString qualifiedName = Function->OwnerClassName() + QLatin1Char('.') + Function->Name;
    // The key joins an optional "draw:" prefix, the node ID, the normalized file name and the
    // function's start position, so the same function running on another node is not recursion,
    // and an init run and a draw run of one function never collide.
    const QString key = (bDrawing ? QStringLiteral("draw:") : QString()) + QString::number(Node->ID) +
                        QLatin1Char(':') + QNNormalizeWindowReference(fileName) + QLatin1Char(':') +
                        QString::number(Function->StartPos);
    // mCallStack holds the key of every body still running; meeting a key again means the body
    // called back into itself on the same node.
    if (mCallStack.contains(key)) {
        mModel->AddDiagnostic(wdsWarning,
                              (bDrawing ? QStringLiteral("Recursive DrawWindow() call was stopped: ")
                                        : QStringLiteral("Recursive window method call was stopped: ")) +
                                  qualifiedName,
                              fileName, Function->Line, Function->Column);
        return;
    }
    // mFunctionStack grows by one for each nested body, so a call is refused once MaxCallDepth
    // bodies are already running.
    if (static_cast<int>(mFunctionStack.size()) >= MaxCallDepth) {
        ReportOnce(wdsWarning,
                   QStringLiteral("Window method call was stopped because calls nest deeper than %1 levels: ")
                           .arg(MaxCallDepth) +
                       qualifiedName,
                   fileName, Function->Line, Function->Column);
        return;
    }
    const TQNFoldRange* foldRange = nullptr;
    // The fold range is needed to find the statements of the body in the source text.
    if (!FindFunctionFoldRange(Function, foldRange)) {
        mModel->AddDiagnostic(wdsWarning,
                              (bDrawing ? QStringLiteral("DrawWindow() body range was not found: ")
                                        : QStringLiteral("Function body range was not found: ")) +
                                  qualifiedName,
                              fileName, Function->Line, Function->Column);
        return;
    }
    QString sourceText;
    if (!TryGetSourceText(fileName, sourceText)) {
        mModel->AddDiagnostic(wdsError, QStringLiteral("Unable to read source file: ") + fileName, fileName,
                              Function->Line, Function->Column);
        return;
    }

    TRun run;
    run.Node = Node;
    run.Environment = Environment;
    run.Function = Function;
    run.ClassName = Function->OwnerClassName();
    run.bDrawing = bDrawing;
    // Only initialization runs receive the result and the local names; draw runs keep TRun's
    // defaults and their statements go to ExecuteDrawStatement instead.
    if (!bDrawing) {
        run.Result = &Result;
        run.LocalNames = &FunctionLocalNames(Function);
    }
    // Key and function are pushed before the body runs so any nested call to the same body is
    // caught by the check above; no return lies between this push and the pops below, so every
    // push is undone.
    mCallStack.insert(key);
    mFunctionStack.push_back(Function);
    run.Statements = ParseFunctionBody(Function, sourceText, foldRange);
    if (!run.Statements->empty())
        ExecuteStatementRange(run, 0, static_cast<int>(run.Statements->size()) - 1, 0);
    mFunctionStack.pop_back();
    mCallStack.remove(key);
}

const TQNWindowDesignAnalyzer::TLocalNames& TQNWindowDesignAnalyzer::FunctionLocalNames(const TQNSymbol* Function)
{
    // Local names are cached per function symbol for the analysis.
    const auto found = mLocalNames.find(Function);
    if (found != mLocalNames.end())
        return found->second;
    // The entry is created before it is filled, so a class whose parsed file is not found still
    // caches an empty set.
    TLocalNames& names = mLocalNames[Function];
    const TQNParsedFile* file = nullptr;
    if (mProjectIndex && mProjectIndex->FindParsedFileByClass(Function->OwnerClassName(), file)) {
        for (const auto& symbol : file->Symbols) {
            // Parameters and locals are matched to the function by its name alone, with case
            // ignored, and stored normalized so they compare with resolved assignment roots.
            if ((symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable) &&
                symbol->OwnerFunctionName().compare(Function->Name, Qt::CaseInsensitive) == 0)
                names.insert(QNNormalizeWindowReference(symbol->Name));
        }
    }
    return names;
}

void TQNWindowDesignAnalyzer::ExecuteSuperFunction(const TRun& Run, const TQNWindowCodeCall& Call,
                                                   const TQNWindowCodeStatement& Statement)
{
    if (!Run.Function || !mProjectIndex)
        return;
    // The parent is that of the class owning the running function, not of the node's class, so
    // chained Super calls climb one level each: in C extends B extends A, C's InitWindow reaches
    // B's, and B's Super call reaches A's.
    const QString parentClass = mProjectIndex->GetParentClassName(Run.Function->OwnerClassName());
    // A class without a parent makes the Super call do nothing.
    if (parentClass.isEmpty())
        return;
    const TQNSymbol* function = nullptr;
    if (!FindFunction(parentClass, Run.Function->Name, function)) {
        mModel->AddDiagnostic(wdsInformation,
                              QStringLiteral("Super.") + Run.Function->Name +
                                  QStringLiteral("() has no indexed implementation."),
                              Statement.SourceFileName, Call.Line, Call.Column);
        return;
    }
    // The caller's result is not the parent's: a return in the parent ends only the parent.
    TQNWindowFunctionResult ignored;
    // The parent body runs on the same node and environment and in the same mode, drawing or
    // initialization.
    RunFunctionBody(Run.Node, Run.Environment, function, Run.bDrawing, ignored);
}

int TQNWindowDesignAnalyzer::FindLoopRangeEnd(const TQNWindowCodeStatements& Statements, int Start, int LoopDepth,
                                              int Last)
{
    const int count = static_cast<int>(Statements.size());
    // On invalid input, or when the start statement belongs to no loop at this depth, the range is
    // that one statement.
    if (count == 0 || Start < 0 || Start >= count || Last < Start ||
        static_cast<int>(Statements[Start].LoopContexts.size()) <= LoopDepth)
        return Start;
    const std::int32_t loopID = Statements[Start].LoopContexts[LoopDepth].ID;
    int end = Start;
    // Statements of one loop lie next to each other and share its ID at the given depth; with
    // statements 4 to 7 in loop 9 and statement 8 outside, a start of 4 gives 7.
    for (int i = Start + 1; i <= Last && i < count; ++i) {
        const auto& loops = Statements[i].LoopContexts;
        if (static_cast<int>(loops.size()) <= LoopDepth || loops[LoopDepth].ID != loopID)
            break;
        end = i;
    }
    return end;
}

// LoopDepth counts the loops already being iterated around this range; a statement with more loop
// contexts than that begins a nested loop.
TQNWindowDesignAnalyzer::TStatementFlow TQNWindowDesignAnalyzer::ExecuteStatementRange(const TRun& Run, int First,
                                                                                       int Last, int LoopDepth)
{
    const TQNWindowCodeStatements& statements = *Run.Statements;
    const int count = static_cast<int>(statements.size());
    if (count == 0 || First < 0 || Last < First)
        return TStatementFlow::Normal;
    const QString& fileName = Run.Function->SourceFileName();

    int i = First;
    while (i <= Last && i < count) {
        const TQNWindowCodeStatement& statement = statements[i];
        // The statement budget is shared by the whole analysis and counts every visit, including
        // each pass over a loop's statements.
        if (++mStatementsRun > MaxStatementsPerAnalysis) {
            if (!bStatementBudgetReported) {
                bStatementBudgetReported = true;
                mModel->AddDiagnostic(wdsWarning,
                                      QStringLiteral("Window Inspector stopped running script statements after the "
                                                     "limit of %1 statements of one analysis.")
                                          .arg(MaxStatementsPerAnalysis),
                                      statement.SourceFileName, statement.Line, statement.Column);
            }
            // Ends every body still running, as a return would.
            return TStatementFlow::Return;
        }
        // A statement inside no further loop runs at once; break, continue and return stop this
        // range and go to its caller.
        if (static_cast<int>(statement.LoopContexts.size()) <= LoopDepth) {
            const TStatementFlow flow =
                Run.bDrawing ? ExecuteDrawStatement(Run, statement) : ExecuteFunctionStatement(Run, statement);
            if (flow != TStatementFlow::Normal)
                return flow;
            ++i;
            continue;
        }

        // The loop's own conditions, from the branches around it, decide whether the loop runs at
        // all; when they fail, all its statements are skipped.
        const TQNWindowCodeLoopContext& loop = statement.LoopContexts[LoopDepth];
        const int loopEnd = FindLoopRangeEnd(statements, i, LoopDepth, Last);
        if (ShouldExecuteConditions(Run.Node, Run.Environment, fileName, loop.Line, loop.Column, loop.Conditions,
                                    Run.ClassName)) {
            // A for loop's initialization runs once, before the first pass.
            if (loop.Kind == wclkFor)
                ApplyRuntimeMutation(Run.Node, Run.Environment, Run.LocalNames, loop.InitializationText, Run.ClassName);
            int passes = 0;
            for (;;) {
                // An empty condition text lets the loop run until a break, the pass limit or the
                // budget stops it.
                if (!loop.ConditionText.isEmpty()) {
                    bool bValue = false;
                    if (!TryEvaluateExecutionCondition(Run.Node, Run.Environment, loop.ConditionText, Run.ClassName,
                                                       bValue)) {
                        // An undecidable condition stops the loop, and any passes already taken
                        // stay applied.
                        ReportRuntimeSkip((Run.bDrawing
                                               ? QStringLiteral("Window Inspector skipped runtime-dependent draw "
                                                                "loop; condition could not be evaluated from "
                                                                "script and default properties: ")
                                               : QStringLiteral("Window Inspector skipped runtime-dependent "
                                                                "loop; condition could not be evaluated from "
                                                                "script and default properties: ")) +
                                              loop.ConditionText,
                                          fileName, loop.Line, loop.Column);
                        break;
                    }
                    if (!bValue)
                        break;
                }
                // A pass is counted only after the condition held and before the body runs.
                if (!TryTakeLoopPass(passes,
                                     (Run.bDrawing ? QStringLiteral("Draw loop iteration limit was reached: ")
                                                   : QStringLiteral("Loop iteration limit was reached: ")) +
                                         loop.ConditionText,
                                     fileName, loop))
                    break;
                // The pass re-runs the same statements one depth deeper, so statements of a nested
                // loop start their own loop there.
                const TStatementFlow flow = ExecuteStatementRange(Run, i, loopEnd, LoopDepth + 1);
                // A return ends every enclosing loop and the body; a continue is treated as a
                // normal end of pass, so the iteration step below still runs.
                if (flow == TStatementFlow::Return)
                    return flow;
                if (flow == TStatementFlow::Break)
                    break;
                if (loop.Kind == wclkFor)
                    ApplyRuntimeMutation(Run.Node, Run.Environment, Run.LocalNames, loop.IterationText, Run.ClassName);
            }
        }
        // Execution resumes after the loop's last statement, whether the loop ran or was skipped.
        i = loopEnd + 1;
    }
    return TStatementFlow::Normal;
}

bool TQNWindowDesignAnalyzer::TryTakeLoopPass(int& Passes, const QString& LimitMessage, const QString& FileName,
                                              const TQNWindowCodeLoopContext& Loop)
{
    // Passes counts the passes of this one loop run, starting again each time the loop is entered;
    // with MaxLoopPasses at N, pass N+1 is refused.
    if (++Passes > MaxLoopPasses) {
        ReportOnce(wdsWarning, LimitMessage, FileName, Loop.Line, Loop.Column);
        return false;
    }
    // The analysis-wide counter grows only for passes that are granted, and its limit is reported
    // once per analysis.
    if (mLoopPassesTaken >= MaxLoopPassesPerAnalysis) {
        if (!bLoopBudgetReported) {
            bLoopBudgetReported = true;
            mModel->AddDiagnostic(wdsWarning,
                                  QStringLiteral("Loop passes were stopped because the analysis reached its limit of "
                                                 "%1 loop passes.")
                                      .arg(MaxLoopPassesPerAnalysis),
                                  FileName, Loop.Line, Loop.Column);
        }
        return false;
    }
    ++mLoopPassesTaken;
    return true;
}

TQNWindowDesignAnalyzer::TStatementFlow
TQNWindowDesignAnalyzer::ExecuteFunctionStatement(const TRun& Run, const TQNWindowCodeStatement& Statement)
{
    TQNWindowDesignNode* node = Run.Node;
    TQNWindowExecutionEnvironment* environment = Run.Environment;
    // A statement whose conditions fail or cannot be decided does nothing, so a break inside a
    // false branch is not taken.
    if (!node || !environment || !Run.Function || !ShouldExecuteStatement(node, environment, Statement, Run.ClassName))
        return TStatementFlow::Normal;
    if (Statement.bIsBreakStatement)
        return TStatementFlow::Break;
    if (Statement.bIsContinueStatement)
        return TStatementFlow::Continue;
    if (Statement.bIsReturnStatement) {
        // Run.Result is set for every initialization run, and only those reach this method.
        TQNWindowFunctionResult& result = *Run.Result;
        result.bHasReturnValue = true;
        const QString key = ResolveIndexedReference(Statement.ReturnExpression, node, Run.ClassName, environment);
        TQNWindowDesignNode* window = nullptr;
        // A return expression that resolves as a window key makes the result a window value, even
        // when the window is null, in which case the value reads "None".
        if (TryResolveWindowKey(key, node, environment, window)) {
            result.bHasWindowValue = true;
            result.WindowValue = window;
            result.Value = TQNWindowPropertyValue::KnownText(window ? window->Name : QStringLiteral("None"));
        } else {
            result.Value = EvaluateExpression(Statement.ReturnExpression, node, Run.ClassName, environment);
        }
        return TStatementFlow::Return;
    }

    // The receiver must equal "super" exactly, with no change of case.
    const auto isSuper = [](const TQNWindowCodeCall& Call) { return Call.ReceiverText == QLatin1StringView("super"); };
    const auto isNewChild = [](const TQNWindowCodeCall& Call) {
        return IsNamed(Call.MethodName, QLatin1StringView("NewChild"));
    };
    // Only a Super call to the running function's own name runs the parent body; other Super calls
    // are also skipped by the loops below and have no effect here.
    for (const TQNWindowCodeCall& call : Statement.Calls) {
        if (isSuper(call) && call.MethodName.compare(Run.Function->Name, Qt::CaseInsensitive) == 0)
            ExecuteSuperFunction(Run, call, Statement);
    }
    // When a statement creates a child, the assignment step below is skipped.
    TQNWindowDesignNode* child = AddNewChildFromStatement(node, environment, Statement, Run.ClassName);

    // Calls that ran as script functions are marked so they are not replayed as setter calls at
    // the end.
    std::vector<bool> ranAsFunction(Statement.Calls.size(), false);
    bool bResultAssigned = false;
    for (std::size_t k = 0; k < Statement.Calls.size(); ++k) {
        const TQNWindowCodeCall& call = Statement.Calls[k];
        if (isNewChild(call) || isSuper(call))
            continue;
        bool bAssigned = false;
        if (TryExecuteWindowHelperFunction(Run, call, Statement, bAssigned)) {
            ranAsFunction[k] = true;
            bResultAssigned = bResultAssigned || bAssigned;
        }
    }

    // A function's result is the assigned value only when the right-hand side is that call;
    // in x = GetA() + 1 the whole expression is.
    if (!child && !bResultAssigned) {
        // A compound assignment or increment is replayed as a mutation only when the statement
        // holds no calls; otherwise the plain assignment path handles it.
        if (Statement.Calls.empty() && IsMutationStatement(Statement))
            ApplyRuntimeMutation(node, environment, Run.LocalNames, Statement.Text, Run.ClassName);
        else
            ApplyExecutionAssignment(Run, Statement);
    }

    // Setter calls come last, after any assignment of the same statement.
    for (std::size_t k = 0; k < Statement.Calls.size(); ++k) {
        const TQNWindowCodeCall& call = Statement.Calls[k];
        if (!isNewChild(call) && !isSuper(call) && !ranAsFunction[k])
            ApplySetterCall(node, environment, call, Statement, Run.ClassName);
    }
    return TStatementFlow::Normal;
}

// --- Script functions called on windows ------------------------------------------------------------

bool TQNWindowDesignAnalyzer::TryExecuteWindowHelperFunction(const TRun& Run, const TQNWindowCodeCall& Call,
                                                             const TQNWindowCodeStatement& Statement,
                                                             bool& bResultAssigned)
{
    bResultAssigned = false;
    THelperCall helper;
    if (!ResolveHelperCall(Run, Call, Statement, helper))
        return false;
    // Arguments are evaluated before binding because the callee may share the caller's
    // environment: for a self call Foo(Count) where Foo has a parameter Count, the argument reads
    // the caller's Count before the parameter replaces it.
    const std::vector<THelperArgument> arguments = EvaluateHelperArguments(Run, Call, helper);
    const TCallScope scope = BindHelperNames(helper, arguments);
    const TQNWindowFunctionResult result =
        ExecuteFunctionWithResult(helper.Target, helper.Environment, helper.Function);
    // The out parameters' final values are taken before the callee's names are put back.
    const auto outValues = CollectOutArguments(Call, helper);
    RestoreCallScope(helper.Environment, scope);
    // Out values are assigned after the restore, so the restore cannot overwrite them when caller
    // and callee share one environment.
    for (const auto& [argument, value] : outValues)
        AssignCallOutput(Run, Statement, argument, value, QStringLiteral(" out argument"));

    // The result is assigned only when the right-hand side is this call, possibly inside casts.
    if (!Statement.AssignmentTarget.isEmpty() && AssignmentIsCallResult(Statement, Call)) {
        bResultAssigned = true;
        // A body that ends without returning leaves the target unchanged, yet the call still
        // counts as assigned, so the expression is not evaluated a second time as an assignment.
        if (result.bHasReturnValue)
            AssignFunctionResult(Run, Statement, result);
    }
    return true;
}

bool TQNWindowDesignAnalyzer::ResolveHelperCall(const TRun& Run, const TQNWindowCodeCall& Call,
                                                const TQNWindowCodeStatement& Statement, THelperCall& Helper)
{
    TQNWindowDesignNode* node = Run.Node;
    TQNWindowExecutionEnvironment* environment = Run.Environment;
    const TQNSymbol* current = Run.Function;
    // Calls on a graphics context receiver are never run as script functions here.
    if (!node || !environment || !current || !mProjectIndex || QNIsGraphicsContextReference(Call.ReceiverText))
        return false;
    const QString& className = Run.ClassName;

    // An empty receiver means the call is made on the running node.
    TQNWindowDesignNode* target =
        Call.ReceiverText.isEmpty() ? node : ResolveWindowReference(Call.ReceiverText, node, className, environment);
    if (!target) {
        ReportRuntimeSkip(QStringLiteral("Window Inspector skipped call because receiver \"") + Call.ReceiverText +
                              QStringLiteral("\" is not available during static analysis: ") + Call.MethodName +
                              QStringLiteral("()"),
                          Statement.SourceFileName, Call.Line, Call.Column);
        return false;
    }
    // Returning false here leaves the self-call to be replayed as a setter call.
    if (target == node && Call.MethodName.compare(current->Name, Qt::CaseInsensitive) == 0)
        return false; // a direct self-call is not followed
    Helper.Target = target;
    Helper.Environment = GetEnvironment(target);

    const TQNSymbol* function = nullptr;
    // Lookup tries the target's class first, then, only for calls on the running node, the class
    // owning the running function.
    if (!FindFunction(target->ClassName, Call.MethodName, function) &&
        !(target == node && FindFunction(className, Call.MethodName, function)))
        return false;
    const TQNFoldRange* foldRange = nullptr;
    const TQNParsedFile* file = nullptr;
    // Both are needed: the fold range to run the body and the parsed file for its parameters and
    // locals.
    if (!FindFunctionFoldRange(function, foldRange) ||
        !mProjectIndex->FindParsedFileByClass(function->OwnerClassName(), file))
        return false;
    Helper.Function = function;

    // Argument positions map to parameters in the order the parsed file lists them; Scoped holds
    // parameters and locals alike, since all of them are bound for the call.
    for (const auto& symbol : file->Symbols) {
        if (symbol->OwnerFunctionName().compare(function->Name, Qt::CaseInsensitive) != 0)
            continue;
        if (symbol->Kind == uskParameter)
            Helper.Parameters.push_back(symbol.get());
        if (symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable)
            Helper.Scoped.push_back(symbol.get());
    }
    return true;
}

bool TQNWindowDesignAnalyzer::IsWindowSymbol(const TQNSymbol* Symbol)
{
    // An empty type is never a window.
    const QString type = ExtractParameterTypeName(Symbol->TypeName);
    return !type.isEmpty() && IsWindowClass(type);
}

TQNWindowPropertyValue TQNWindowDesignAnalyzer::DefaultValueOfSymbol(const TQNSymbol* Symbol)
{
    // bool defaults to false, byte, int and float to 0, string and name to empty text, window
    // types to "None", and any other type to an unknown value carrying the symbol's name.
    const QString type = TQNLexer::NormalizeIdentifier(ExtractParameterTypeName(Symbol->TypeName));
    if (type == QLatin1StringView("bool"))
        return TQNWindowPropertyValue::KnownBoolean(false);
    if (type == QLatin1StringView("byte") || type == QLatin1StringView("int") || type == QLatin1StringView("float"))
        return TQNWindowPropertyValue::KnownNumber(0);
    if (type == QLatin1StringView("string") || type == QLatin1StringView("name"))
        return TQNWindowPropertyValue::KnownText(QString());
    if (IsWindowSymbol(Symbol))
        return TQNWindowPropertyValue::KnownText(QStringLiteral("None"));
    return TQNWindowPropertyValue::Unknown(Symbol->Name);
}

std::vector<TQNWindowDesignAnalyzer::THelperArgument>
TQNWindowDesignAnalyzer::EvaluateHelperArguments(const TRun& Run, const TQNWindowCodeCall& Call,
                                                 const THelperCall& Helper)
{
    // Evaluated in the caller's context before any name of the callee is bound; a missing
    // argument takes its type's default.
    std::vector<THelperArgument> arguments(Helper.Parameters.size());
    for (std::size_t p = 0; p < Helper.Parameters.size(); ++p) {
        THelperArgument& argument = arguments[p];
        const TQNSymbol* parameter = Helper.Parameters[p];
        // A parameter with no matching argument takes its type's default, and counts as a window
        // when its type is a window class.
        if (p >= static_cast<std::size_t>(Call.Arguments.size())) {
            argument.Value = DefaultValueOfSymbol(parameter);
            argument.bWindow = IsWindowSymbol(parameter);
            continue;
        }
        const QString& text = Call.Arguments.at(static_cast<qsizetype>(p));
        const QString key = ResolveIndexedReference(text, Run.Node, Run.ClassName, Run.Environment);
        // An argument is a window when its text resolves as a window key, or when the parameter's
        // type is a window class; in the second case an unresolved argument becomes a null window
        // that reads "None".
        const bool bWindowArgument = TryResolveWindowKey(key, Run.Node, Run.Environment, argument.Window);
        if (bWindowArgument || IsWindowSymbol(parameter)) {
            if (!bWindowArgument)
                argument.Window = nullptr;
            argument.bWindow = true;
            argument.Value =
                TQNWindowPropertyValue::KnownText(argument.Window ? argument.Window->Name : QStringLiteral("None"));
        } else {
            argument.Value = EvaluateExpression(text, Run.Node, Run.ClassName, Run.Environment);
        }
    }
    return arguments;
}

TQNWindowDesignAnalyzer::TCallScope
TQNWindowDesignAnalyzer::BindHelperNames(const THelperCall& Helper, const std::vector<THelperArgument>& Arguments)
{
    // Every parameter and local starts from its type's default, what the target held under the
    // name saved first; then the parameters take the arguments.
    TQNWindowExecutionEnvironment* environment = Helper.Environment;
    TCallScope scope;
    for (const TQNSymbol* symbol : Helper.Scoped) {
        const QString key = QNNormalizeWindowReference(symbol->Name);
        // Only the first symbol with a given normalized name saves the caller's entries, so the
        // value restored is the caller's and not a default bound earlier in the same call.
        if (!scope.SavedValues.count(key) && !scope.MissingValues.contains(key)) {
            const auto value = environment->Values.find(key);
            if (value != environment->Values.end())
                scope.SavedValues.emplace(key, value->second);
            else
                scope.MissingValues.append(key);
            const auto window = environment->WindowVariables.find(key);
            if (window != environment->WindowVariables.end())
                scope.SavedWindows.emplace(key, window->second);
            else
                scope.MissingWindows.append(key);
            // Both entries are erased so that a window entry left by the caller cannot linger on a
            // name the callee uses for a non-window value.
            environment->Values.erase(key);
            environment->WindowVariables.erase(key);
        }
        // Window-typed names start as a null window, matching their "None" default value.
        if (IsWindowSymbol(symbol))
            environment->WindowVariables.insert_or_assign(key, nullptr);
        environment->Values.insert_or_assign(key, DefaultValueOfSymbol(symbol));
    }
    // Arguments has one entry per parameter, as EvaluateHelperArguments builds it, so index p is
    // valid for both.
    for (std::size_t p = 0; p < Helper.Parameters.size(); ++p) {
        const QString key = QNNormalizeWindowReference(Helper.Parameters[p]->Name);
        // A non-window argument leaves the window entry as the loop above set it: null for a
        // window-typed parameter, absent otherwise.
        if (Arguments[p].bWindow)
            environment->WindowVariables.insert_or_assign(key, Arguments[p].Window);
        environment->Values.insert_or_assign(key, Arguments[p].Value);
    }
    return scope;
}

void TQNWindowDesignAnalyzer::RestoreCallScope(TQNWindowExecutionEnvironment* Environment, const TCallScope& Scope)
{
    // Names the caller did not have are erased, and saved ones are put back, for values and window
    // variables separately.
    for (const QString& key : Scope.MissingValues)
        Environment->Values.erase(key);
    for (const auto& [key, value] : Scope.SavedValues)
        Environment->Values.insert_or_assign(key, value);
    for (const QString& key : Scope.MissingWindows)
        Environment->WindowVariables.erase(key);
    for (const auto& [key, window] : Scope.SavedWindows)
        Environment->WindowVariables.insert_or_assign(key, window);
}

std::vector<std::pair<QString, TQNWindowFunctionResult>>
TQNWindowDesignAnalyzer::CollectOutArguments(const TQNWindowCodeCall& Call, const THelperCall& Helper) const
{
    // Each out parameter's final value goes to the caller's variable that its argument names.
    std::vector<std::pair<QString, TQNWindowFunctionResult>> outValues;
    const TQNWindowExecutionEnvironment* environment = Helper.Environment;
    // Only parameters that received an argument are read, since an omitted out argument names no
    // caller variable.
    for (std::size_t p = 0; p < Helper.Parameters.size() && p < static_cast<std::size_t>(Call.Arguments.size()); ++p) {
        if (!IsOutParameter(Helper.Parameters[p]->TypeName))
            continue;
        const QString key = QNNormalizeWindowReference(Helper.Parameters[p]->Name);
        TQNWindowFunctionResult value;
        value.bHasReturnValue = true;
        // The values are read from the callee's environment after its body ran; a name it no
        // longer holds gives a default value.
        if (const auto it = environment->Values.find(key); it != environment->Values.end())
            value.Value = it->second;
        if (const auto it = environment->WindowVariables.find(key); it != environment->WindowVariables.end()) {
            value.bHasWindowValue = true;
            value.WindowValue = it->second;
        }
        // The argument's text is later resolved as the assignment target in the caller.
        outValues.emplace_back(Call.Arguments.at(static_cast<qsizetype>(p)), value);
    }
    return outValues;
}

bool TQNWindowDesignAnalyzer::AssignmentIsCallResult(const TQNWindowCodeStatement& Statement,
                                                     const TQNWindowCodeCall& Call)
{
    // For "x = int(GetA())", the first pass finds no match, peels the cast "int" to get "GetA()",
    // and the second pass matches.
    const QString callKey = CallKey(Call);
    QString expression = QNStripOuterParentheses(Statement.AssignmentExpression);
    // Each step peels one cast; the parser bounds the nesting of a statement.
    for (int depth = 0; depth <= TQNWindowCodeParser::MaxNestingDepth; ++depth) {
        if (QNNormalizeWindowReference(expression) == callKey)
            return true;
        QString typeName;
        QString inner;
        // A call with several top-level arguments, as in "Max(GetA(), 1)", is not a cast and ends
        // the search.
        if (!SplitSingleArgumentCall(expression, typeName, inner))
            return false;
        const TQNSymbol* type = nullptr;
        // Only intrinsic type names and indexed classes count as casts, so "Foo(GetA())" with Foo
        // a function returns false.
        const bool bCast = QNIsIntrinsicTypeName(typeName) ||
                           (mProjectIndex && mProjectIndex->FindType(typeName, type) && type->Kind == uskClass);
        if (!bCast)
            return false;
        expression = QNStripOuterParentheses(inner);
    }
    return false;
}

void TQNWindowDesignAnalyzer::AssignFunctionResult(const TRun& Run, const TQNWindowCodeStatement& Statement,
                                                   const TQNWindowFunctionResult& Result)
{
    AssignCallOutput(Run, Statement, Statement.AssignmentTarget, Result, QStringLiteral(" function result"));
}

void TQNWindowDesignAnalyzer::AssignCallOutput(const TRun& Run, const TQNWindowCodeStatement& Statement,
                                               const QString& TargetText, const TQNWindowFunctionResult& Result,
                                               const QString& DescriptionSuffix)
{
    TQNWindowExecutionEnvironment* environment = Run.Environment;
    const QString key = ResolveAssignmentTarget(TargetText, Run.Node, Run.ClassName, environment);
    // A target that cannot be resolved is ignored.
    if (key.isEmpty())
        return;
    // Without a window value the previous window entry under the key stays as it was.
    if (Result.bHasWindowValue)
        environment->WindowVariables.insert_or_assign(key, Result.WindowValue);
    environment->Values.insert_or_assign(key, Result.Value);

    const TAssignmentTarget target = ResolveAssignmentLanding(key, Run.Node, environment);
    // The landing is the node and property the key finally refers to, which can be another
    // window's environment.
    if (target.bBlocked)
        return;
    if (Result.bHasWindowValue)
        target.Environment->WindowVariables.insert_or_assign(target.PropertyKey, Result.WindowValue);
    target.Environment->Values.insert_or_assign(target.PropertyKey, Result.Value);
    const TQNSymbol* variable = nullptr;
    // mProjectIndex is non-null here because ResolveHelperCall required it; only a name declared
    // as a variable of the node's class or its parents becomes a node property.
    if (mProjectIndex->FindSymbolInClassOrParents(target.Node->ClassName, target.Root, variable) &&
        variable->Kind == uskVariable)
        target.Node->SetProperty(
            target.PropertyKey, Result.Value,
            CreateStatementBinding(&Statement, wsbkPropertyAssignment, target.PropertyKey + DescriptionSuffix));
}

// --- Assignments and mutations ------------------------------------------------------------------------

void TQNWindowDesignAnalyzer::ApplyExecutionAssignment(const TRun& Run, const TQNWindowCodeStatement& Statement)
{
    // Statements without an assignment target, such as bare calls, do nothing here.
    if (Statement.AssignmentTarget.isEmpty())
        return;
    TQNWindowDesignNode* node = Run.Node;
    TQNWindowExecutionEnvironment* environment = Run.Environment;
    const QString key = ResolveAssignmentTarget(Statement.AssignmentTarget, node, Run.ClassName, environment);
    if (key.isEmpty())
        return;

    const QString valueKey = ResolveIndexedReference(Statement.AssignmentExpression, node, Run.ClassName, environment);
    TQNWindowDesignNode* window = nullptr;
    // A window-valued right side is checked first, so assigning a window stores its name, or
    // "None" for a null window, together with the window pointer.
    const bool bWindow = TryResolveWindowKey(valueKey, node, environment, window);
    TQNWindowPropertyValue value =
        bWindow ? TQNWindowPropertyValue::KnownText(window ? window->Name : QStringLiteral("None"))
                : EvaluateExpression(Statement.AssignmentExpression, node, Run.ClassName, environment);

    const TAssignmentTarget target = ResolveAssignmentLanding(key, node, environment);
    if (target.bBlocked)
        return;
    // A name is local when it lands on the running node and its root is a parameter or local of
    // the running function.
    const bool bLocal = target.Node == node && Run.LocalNames && Run.LocalNames->contains(target.Root);
    // For a non-local target, an undecidable value becomes symbolic text holding the trimmed
    // expression, so the property still shows what was assigned; locals keep the unknown value.
    if (value.Kind == wpkUnknown && !bLocal)
        value = TQNWindowPropertyValue::Symbolic(QNWindowTrimmedText(Statement.AssignmentExpression));

    // Both the key as written in the running environment and the landing property are updated,
    // since they differ when the assignment reaches another window.
    environment->Values.insert_or_assign(key, value);
    target.Environment->Values.insert_or_assign(target.PropertyKey, value);
    if (bWindow) {
        environment->WindowVariables.insert_or_assign(key, window);
        target.Environment->WindowVariables.insert_or_assign(target.PropertyKey, window);
    }
    // Locals never become node properties; any other landing is set as a property whether or not
    // the class declares it.
    if (!bLocal)
        target.Node->SetProperty(target.PropertyKey, value,
                                 CreateStatementBinding(&Statement, wsbkPropertyAssignment,
                                                        target.PropertyKey + QStringLiteral(" assignment")));
}

bool TQNWindowDesignAnalyzer::IsMutationStatement(const TQNWindowCodeStatement& Statement)
{
    QString text = Statement.Text;
    // Spaces and tabs are removed first, so "i ++" and "x + = 1"-style spacing both still match.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    for (const QLatin1StringView op :
         {QLatin1StringView("+="), QLatin1StringView("-="), QLatin1StringView("*="), QLatin1StringView("/=")}) {
        if (text.contains(op))
            return true;
    }
    // "++" alone is two characters and still counts.
    if (text.size() < 2)
        return false;
    return text.startsWith(QLatin1StringView("++")) || text.startsWith(QLatin1StringView("--")) ||
           text.endsWith(QLatin1StringView("++")) || text.endsWith(QLatin1StringView("--"));
}

void TQNWindowDesignAnalyzer::ApplyRuntimeMutation(TQNWindowDesignNode* Node,
                                                   TQNWindowExecutionEnvironment* Environment,
                                                   const TLocalNames* LocalNames, const QString& MutationText,
                                                   const QString& ClassName)
{
    if (!Environment)
        return;
    // The text is trimmed, a trailing ";" is dropped and the rest is compacted, so the same rules
    // serve statements and for-loop parts such as "i++".
    QString text = QNWindowTrimmedText(MutationText);
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const QString compact = QNCompactWindowText(text);
    if (compact.isEmpty())
        return;

    int step = 0;
    QString target;
    // "++Count" or "Count++" with Count at 3 stores 4; a value that is not a number leaves the
    // variable unchanged.
    if (compact.size() > 1 && compact.startsWith(QLatin1StringView("++"))) {
        step = 1;
        target = compact.mid(2);
    } else if (compact.size() > 1 && compact.startsWith(QLatin1StringView("--"))) {
        step = -1;
        target = compact.mid(2);
    } else if (compact.size() >= 2 && compact.endsWith(QLatin1StringView("++"))) {
        step = 1;
        target = compact.left(compact.size() - 2);
    } else if (compact.size() > 1 && compact.endsWith(QLatin1StringView("--"))) {
        step = -1;
        target = compact.left(compact.size() - 2);
    }
    if (step != 0) {
        const QString key = ResolveAssignmentTarget(target, Node, ClassName, Environment);
        if (key.isEmpty())
            return;
        double number = 0;
        if (EvaluateExpression(key, Node, ClassName, Environment).TryGetNumber(number))
            StoreMutationValue(Node, Environment, LocalNames, key,
                               TQNWindowPropertyValue::KnownNumber(number + step, target));
        return;
    }

    QLatin1StringView op;
    qsizetype position = -1;
    // Compound operators are looked for in list order, and the first one found is used.
    for (const QLatin1StringView candidate :
         {QLatin1StringView("+="), QLatin1StringView("-="), QLatin1StringView("*="), QLatin1StringView("/=")}) {
        position = compact.indexOf(candidate);
        if (position >= 0) {
            op = candidate;
            break;
        }
    }
    if (position < 0) {
        // A plain "=" counts only when it is not part of "==", "=>", "!=", "<=" or ">=", so a
        // for-loop initialization such as "i=0" gives target "i" and expression "0".
        position = compact.indexOf(QLatin1Char('='));
        if (position < 0)
            return;
        const QChar after = position + 1 < compact.size() ? compact[position + 1] : QChar();
        const QChar before = position > 0 ? compact[position - 1] : QChar();
        if (after == QLatin1Char('=') || after == QLatin1Char('>') || before == QLatin1Char('!') ||
            before == QLatin1Char('<') || before == QLatin1Char('=') || before == QLatin1Char('>'))
            return; // a comparison, not an assignment
        op = QLatin1StringView("=");
    }
    const QString targetText = QNWindowTrimmedText(QStringView(compact).left(position));
    // The expression starts after the operator, skipping one character for "=" and two for a
    // compound operator.
    const QString expression = QNWindowTrimmedText(QStringView(compact).mid(position + op.size()));
    const QString key = ResolveAssignmentTarget(targetText, Node, ClassName, Environment);
    if (key.isEmpty() || expression.isEmpty())
        return;
    const TQNWindowPropertyValue value = EvaluateExpression(expression, Node, ClassName, Environment);
    // A plain assignment stores the evaluated value even when it is unknown.
    if (op == QLatin1StringView("=")) {
        StoreMutationValue(Node, Environment, LocalNames, key, value);
        return;
    }
    double current = 0;
    double operand = 0;
    // Compound operators need both the current value and the operand as numbers: "Total*=2" with
    // Total at 5 stores 10.
    if (!EvaluateExpression(key, Node, ClassName, Environment).TryGetNumber(current) || !value.TryGetNumber(operand))
        return;
    double result = 0;
    // When the arithmetic helper reports failure, nothing is stored.
    if (QNApplyWindowArithmetic(current, op[0], operand, result))
        StoreMutationValue(Node, Environment, LocalNames, key, TQNWindowPropertyValue::KnownNumber(result, compact));
}

void TQNWindowDesignAnalyzer::StoreMutationValue(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                                 const TLocalNames* LocalNames, const QString& Key,
                                                 const TQNWindowPropertyValue& Value)
{
    // The key is always written in the running environment, even when the landing is blocked.
    Environment->Values.insert_or_assign(Key, Value);
    const TAssignmentTarget target = ResolveAssignmentLanding(Key, Node, Environment);
    if (target.bBlocked || !target.Node)
        return;
    target.Environment->Values.insert_or_assign(target.PropertyKey, Value);
    // Only non-locals declared as variables of the landing node's class or parents become node
    // properties, and these carry no binding.
    const bool bLocal = target.Node == Node && LocalNames && LocalNames->contains(target.Root);
    const TQNSymbol* variable = nullptr;
    if (!bLocal && mProjectIndex &&
        mProjectIndex->FindSymbolInClassOrParents(target.Node->ClassName, target.Root, variable) &&
        variable->Kind == uskVariable)
        target.Node->SetProperty(target.PropertyKey, Value);
}

// --- Conditions -------------------------------------------------------------------------------------

bool TQNWindowDesignAnalyzer::TryEvaluateExecutionCondition(TQNWindowDesignNode* Node,
                                                            TQNWindowExecutionEnvironment* Environment,
                                                            const QString& ConditionText, const QString& ClassName,
                                                            bool& Value, int Depth)
{
    // A false return means undecided; Value is meaningful only when true is returned.
    Value = false;
    // A condition of thousands of terms is no script anyone wrote; it stays undecided rather
    // than exhausting the stack.
    if (Depth > TQNWindowCodeParser::MaxNestingDepth)
        return false;
    const QString condition = QNStripOuterParentheses(ConditionText);
    if (condition.isEmpty())
        return false;

    // "||" is searched first, so it binds loosest: "a && b || c" splits into "a && b" and "c".
    // Both sides are always evaluated, so an undecidable side leaves the whole condition undecided
    // even when the other side would settle it.
    for (const QStringView logical : {QStringView(u"||"), QStringView(u"&&")}) {
        const qsizetype position = QNFindTopLevelOperator(condition, logical);
        if (position < 0)
            continue;
        bool bLeft = false;
        bool bRight = false;
        if (!TryEvaluateExecutionCondition(Node, Environment, condition.left(position), ClassName, bLeft, Depth + 1) ||
            !TryEvaluateExecutionCondition(Node, Environment, condition.mid(position + 2), ClassName, bRight,
                                           Depth + 1))
            return false;
        Value = logical == u"||" ? (bLeft || bRight) : (bLeft && bRight);
        return true;
    }

    // A leading "!" that does not start "!=" negates the rest, so "!a == b" is read as the
    // negation of "a == b".
    if (condition.startsWith(QLatin1Char('!')) && (condition.size() == 1 || condition[1] != QLatin1Char('='))) {
        bool bInner = false;
        if (!TryEvaluateExecutionCondition(Node, Environment, condition.mid(1), ClassName, bInner, Depth + 1))
            return false;
        Value = !bInner;
        return true;
    }

    const auto tryWindowOperand = [&](const QString& Operand, TQNWindowDesignNode*& Window) {
        const QString key = ResolveIndexedReference(QNStripOuterParentheses(Operand), Node, ClassName, Environment);
        return TryResolveWindowKey(key, Node, Environment, Window);
    };

    // The two-character operators come before "<" and ">" in the list, so "a<=b" is split at "<="
    // and not at "<".
    for (const QStringView op : kComparisonOperators) {
        const qsizetype position = QNFindTopLevelOperator(condition, op);
        if (position < 0)
            continue;
        const QString left = condition.left(position);
        const QString right = condition.mid(position + op.size());
        TQNWindowDesignNode* leftWindow = nullptr;
        TQNWindowDesignNode* rightWindow = nullptr;
        // When both sides are windows, only "==" and "!=" are decided, by comparing the window
        // pointers.
        if (tryWindowOperand(left, leftWindow) && tryWindowOperand(right, rightWindow)) {
            if (op == u"==")
                Value = leftWindow == rightWindow;
            else if (op == u"!=")
                Value = leftWindow != rightWindow;
            else
                return false;
            return true;
        }
        const TQNWindowPropertyValue leftValue = EvaluateExpression(left, Node, ClassName, Environment);
        const TQNWindowPropertyValue rightValue = EvaluateExpression(right, Node, ClassName, Environment);
        double leftNumber = 0;
        double rightNumber = 0;
        bool bLeftBoolean = false;
        bool bRightBoolean = false;
        const bool bEquality = op == u"==" || op == u"!=";
        // Numbers are compared first, then booleans with equality only, then known values by their
        // display text with case ignored; the first operator found decides, and no other operator
        // is tried.
        if (leftValue.TryGetNumber(leftNumber) && rightValue.TryGetNumber(rightNumber)) {
            Value = Compare(leftNumber, op, rightNumber);
            return true;
        }
        if (leftValue.TryGetBoolean(bLeftBoolean) && rightValue.TryGetBoolean(bRightBoolean)) {
            if (!bEquality)
                return false;
            Value = (bLeftBoolean == bRightBoolean) == (op == u"==");
            return true;
        }
        if (leftValue.Kind == wpkKnown && rightValue.Kind == wpkKnown && bEquality) {
            const bool bEqual = leftValue.DisplayText().compare(rightValue.DisplayText(), Qt::CaseInsensitive) == 0;
            Value = bEqual == (op == u"==");
            return true;
        }
        return false;
    }

    TQNWindowDesignNode* window = nullptr;
    // A bare operand that resolves as a window is true only when the window exists.
    if (tryWindowOperand(condition, window)) {
        Value = window != nullptr;
        return true;
    }
    const TQNWindowPropertyValue value = EvaluateExpression(condition, Node, ClassName, Environment);
    bool bBoolean = false;
    double number = 0;
    // A bare boolean is used as it is; a number is true when it is not zero, so "Count" with Count
    // at 0 is false.
    if (value.TryGetBoolean(bBoolean)) {
        Value = bBoolean;
        return true;
    }
    if (value.TryGetNumber(number)) {
        Value = number != 0;
        return true;
    }
    return false;
}

bool TQNWindowDesignAnalyzer::ShouldExecuteConditions(TQNWindowDesignNode* Node,
                                                      TQNWindowExecutionEnvironment* Environment,
                                                      const QString& FileName, std::int32_t Line, std::int32_t Column,
                                                      const std::vector<TQNWindowCodeCondition>& Conditions,
                                                      const QString& ClassName)
{
    // Every condition must hold; an empty list is true.
    for (const TQNWindowCodeCondition& condition : Conditions) {
        bool bValue = false;
        // The first undecidable condition is reported and makes the result false, so a
        // runtime-dependent branch is skipped, not taken.
        if (!TryEvaluateExecutionCondition(Node, Environment, condition.ExpressionText, ClassName, bValue)) {
            ReportRuntimeSkip(QStringLiteral("Window Inspector skipped runtime-dependent branch; condition could not "
                                             "be evaluated from script and default properties: ") +
                                  condition.ExpressionText,
                              FileName, Line, Column);
            return false;
        }
        // Negation applies only to a decided value, so an undecidable else branch is skipped as
        // well.
        if (condition.bNegated)
            bValue = !bValue;
        if (!bValue)
            return false;
    }
    return true;
}

bool TQNWindowDesignAnalyzer::ShouldExecuteStatement(TQNWindowDesignNode* Node,
                                                     TQNWindowExecutionEnvironment* Environment,
                                                     const TQNWindowCodeStatement& Statement, const QString& ClassName)
{
    // A statement uses the same rules as a loop, with its own position for the report.
    return ShouldExecuteConditions(Node, Environment, Statement.SourceFileName, Statement.Line, Statement.Column,
                                   Statement.Conditions, ClassName);
}
