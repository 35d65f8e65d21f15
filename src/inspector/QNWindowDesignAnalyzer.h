#pragma once
// The window inspector's static interpreter. AnalyzeClass turns a Deus Ex user-interface class
// (a descendant of Extension's Window) into a TQNWindowDesignModel without running the game:
// the class chain's defaults and the engine's native defaults, InitWindow and the script
// functions it calls (conditions, loops, Super calls, helpers on other windows), one child
// node per NewChild() call (initialised depth-first before the parent's next statement), the
// native children of scroll-area and computer windows, the effect of the engine's native
// setters, and the draw commands of DrawWindow and PostDrawWindow. Values that only the running
// game has stay symbolic; constructs it alone could decide are skipped and reported once per
// place.
//
// The work is split by concern over several sources: this unit's .cpp holds the key forms,
// reference resolution, evaluation, environments and class defaults; ...Execution.cpp the
// statements, loops, calls and AnalyzeClass; ...Native.cpp the engine's defaults and native
// children; ...Setters.cpp the native setter calls; ...Drawing.cpp the draw analysis.
//
// Threads: user-interface thread only, like the project index it reads. One caller at a time;
// OnGetSourceText is called synchronously from inside AnalyzeClass and SourcesUnchanged.
//
// Borrowing: the project index is borrowed for the analyzer's life. Symbols and parsed files
// are borrowed from it during one analysis only; the index may load class files on demand
// while an analysis runs (it never replaces a file it holds, so borrowed symbols stay valid).
// Class names taken from scripts reach the index only through its lookups, whose loading
// accepts plain identifiers alone.

#include "QNWindowCodeParser.h"
#include "QNWindowDesignModel.h"
#include "QNWindowDrawCommandParser.h"
#include "QNWindowExpressionEvaluator.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TQNFoldRange;
class TQNProjectIndex;
class TQNSymbol;
class TQNWindowDesignAnalyzer;

// True with the file's whole text in SourceText (an open editor's unsaved text, for example);
// false makes the analyzer read the file from disk.
using TQNWindowGetSourceTextEvent =
    std::function<bool(TQNWindowDesignAnalyzer& Sender, const QString& FileName, QString& SourceText)>;

// The name space of one node during an analysis, keyed by normalised reference: its
// properties, the locals and parameters of the functions run on it, whole references such as
// items[2], and the window variables. A window variable may hold no window (null: None).
class TQNWindowExecutionEnvironment {
public:
    std::unordered_map<QString, TQNWindowDesignNode*> WindowVariables; // borrowed nodes
    std::unordered_map<QString, TQNWindowPropertyValue> Values;
};

// The result of one executed script function.
struct TQNWindowFunctionResult {
    bool bHasReturnValue = false;               // a return statement ran
    bool bHasWindowValue = false;               // it returned None, self, super or a window variable
    TQNWindowDesignNode* WindowValue = nullptr; // that window (borrowed; null for None)
    TQNWindowPropertyValue Value;               // for a window the known text of its name or "None"

    static TQNWindowFunctionResult Empty() { return {}; }
};

class TQNWindowDesignAnalyzer {
public:
    // A loop runs at most this many passes.
    static constexpr int MaxLoopPasses = 1024;
    // All loops of one analysis together run at most this many passes: nested loops would
    // otherwise multiply their limits (1024 cubed statement runs for three levels).
    static constexpr int MaxLoopPassesPerAnalysis = 200000;
    // NewChild() calls nest (a child created while its parent's InitWindow runs) at most this
    // deep: a class that creates a child of its own class would recurse without end.
    static constexpr int MaxChildNestingDepth = 32;
    // One analysis creates at most this many controls, so that a class creating two children
    // of its own class cannot build 2^32 of them within the nesting limit. The game's largest
    // screens have a few hundred.
    static constexpr int MaxNodesPerAnalysis = 10000;
    // SetTextureLayout writes two properties per texture; a larger grid records only its size.
    static constexpr int MaxTextureLayoutEntries = 4096;
    // Script functions nest (a function calling the next) at most this deep, and default
    // values that name other defaults likewise: deeper chains are no script anyone wrote and
    // would exhaust the stack.
    static constexpr int MaxCallDepth = 256;
    static constexpr int MaxDefaultDepth = 256;
    // One analysis runs at most this many statements: functions that each call the next twice
    // would otherwise take exponential time. Real screens run a few thousand.
    static constexpr int MaxStatementsPerAnalysis = 1000000;

    // Without an index there are no class defaults, no lookups and no function execution.
    explicit TQNWindowDesignAnalyzer(TQNProjectIndex* AProjectIndex);
    ~TQNWindowDesignAnalyzer();

    TQNWindowDesignAnalyzer(const TQNWindowDesignAnalyzer&) = delete;
    TQNWindowDesignAnalyzer& operator=(const TQNWindowDesignAnalyzer&) = delete;

    void SetOnGetSourceText(TQNWindowGetSourceTextEvent Value) { mOnGetSourceText = std::move(Value); }
    const TQNWindowGetSourceTextEvent& OnGetSourceText() const { return mOnGetSourceText; }

    // The class is Window or its ancestor chain reaches a class named Window (any case).
    // May load class files on demand.
    bool IsWindowClass(const QString& AClassName);

    // A new model that the caller owns. For a class that is no window the model holds one
    // error diagnostic and no nodes. Problems of the scripts never raise: they become
    // diagnostics of the model.
    std::unique_ptr<TQNWindowDesignModel> AnalyzeClass(const QString& AClassName);

    // True when every script text the model records (TQNWindowDesignModel::SourceTexts) still
    // reads the same, asked for as AnalyzeClass asks (OnGetSourceText, else the file on disk):
    // the model shows the scripts as they are now. False when one differs or cannot be read
    // any more. Reads every recorded file, nothing cached.
    bool SourcesUnchanged(const TQNWindowDesignModel& AModel);

    // The lower-case names of the engine's native setters that an analysis records, sorted.
    static QStringList NativeSetterMethodNames();

private:
    using TLocalNames = QSet<QString>;
    enum class TStatementFlow : std::uint8_t { Normal, Break, Continue, Return };

    // Where an assignment key of a node lands: the node itself, or the window that a prefix
    // of the key names (winlist.x lands on winlist's node as x).
    struct TAssignmentTarget {
        TQNWindowDesignNode* Node = nullptr;
        TQNWindowExecutionEnvironment* Environment = nullptr;
        QString PropertyKey;
        QString Root;          // PropertyKey cut before its first period and "["
        bool bBlocked = false; // a prefix names a window variable that holds no window
    };

    // The saved state of the names a helper function declares, put back after the call.
    struct TCallScope {
        std::unordered_map<QString, TQNWindowPropertyValue> SavedValues;
        std::unordered_map<QString, TQNWindowDesignNode*> SavedWindows;
        QStringList MissingValues;
        QStringList MissingWindows;
    };

    // The start value of one instance variable by its declared type.
    struct TImplicitProperty {
        QString Key;
        TQNWindowPropertyValue Value;
        bool bWindow = false; // a window variable holding no window
    };

    // The context of the call being applied by a native setter.
    struct TSetterContext;

    // --- Engine: key forms and resolution ------------------------------------------------
    QString ResolveIndexedReference(const QString& Reference, TQNWindowDesignNode* Node, const QString& ClassName,
                                    TQNWindowExecutionEnvironment* Environment);
    QString ResolveAssignmentTarget(const QString& TargetText, TQNWindowDesignNode* Node, const QString& ClassName,
                                    TQNWindowExecutionEnvironment* Environment);
    TQNWindowDesignNode* ResolveWindowReference(const QString& Reference, TQNWindowDesignNode* Node,
                                                const QString& ClassName, TQNWindowExecutionEnvironment* Environment);
    // The window that a key names: "none" (no window), "self" or "super" (the node) or a
    // window variable; false when the key names no window.
    bool TryResolveWindowKey(const QString& Key, TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                             TQNWindowDesignNode*& Window) const;
    TAssignmentTarget ResolveAssignmentLanding(const QString& Key, TQNWindowDesignNode* Node,
                                               TQNWindowExecutionEnvironment* Environment);

    // --- Engine: evaluation -----------------------------------------------------------------
    TQNWindowPropertyValue EvaluateExpression(const QString& ExpressionText, TQNWindowDesignNode* Node,
                                              const QString& ClassName, TQNWindowExecutionEnvironment* Environment);
    bool TryEvaluateStaticDynamicLoadObject(const QString& ExpressionText, TQNWindowPropertyValue& Value) const;
    bool TryEvaluateDefaultReference(const QString& ExpressionText, TQNWindowDesignNode* Node, const QString& ClassName,
                                     TQNWindowExecutionEnvironment* Environment, TQNWindowPropertyValue& Value);
    bool ResolveExpressionIdentifier(const QString& Identifier, TQNWindowPropertyValue& Value);
    bool TryGetStaticArrayCount(const QString& ClassName, const QString& Reference, TQNWindowDesignNode* Node,
                                int& Count);
    // Evaluates a default value text in the given context, restoring the active one after.
    TQNWindowPropertyValue EvaluateInContext(const QString& Text, TQNWindowDesignNode* Node,
                                             TQNWindowExecutionEnvironment* Environment, const QString& ClassName);

    // --- Engine: environments, sources, bindings, skips ----------------------------------------
    TQNWindowExecutionEnvironment* GetEnvironment(TQNWindowDesignNode* Node);
    void UpdateNodeEnvironmentValue(TQNWindowDesignNode* Node, const QString& PropertyName,
                                    const TQNWindowPropertyValue& Value);
    void SynchronizeNodePropertiesToEnvironment(TQNWindowDesignNode* Node);
    // The file's text, read once per analysis and recorded in the model; false when it
    // cannot be read.
    bool TryGetSourceText(const QString& FileName, QString& Text);
    // OnGetSourceText, else the file on disk; nothing kept.
    bool ReadSourceText(const QString& FileName, QString& Text);
    bool FindFunctionFoldRange(const TQNSymbol* Function, const TQNFoldRange*& FoldRange);
    // The parsed statements of a function body, kept for the rest of the analysis: a body
    // parses to the same statements every time within one analysis.
    const TQNWindowCodeStatements* ParseFunctionBody(const TQNSymbol* Function, const QString& SourceText,
                                                     const TQNFoldRange* FoldRange);
    static QString BuildStatementConditionText(const TQNWindowCodeStatement& Statement);
    static std::unique_ptr<TQNWindowSourceBinding> CreateStatementBinding(const TQNWindowCodeStatement* Statement,
                                                                          TQNWindowSourceBindingKind Kind,
                                                                          const QString& Description);
    static std::unique_ptr<TQNWindowSourceBinding> CreateCallBinding(const TQNWindowCodeStatement* Statement,
                                                                     const TQNWindowCodeCall* Call,
                                                                     const QString& Description,
                                                                     TQNWindowSourceBindingKind Kind);
    static std::unique_ptr<TQNWindowSourceBinding>
    CreateSymbolBinding(const TQNSymbol* Symbol, TQNWindowSourceBindingKind Kind, const QString& Description);
    void ReportRuntimeSkip(const QString& Message, const QString& FileName, std::int32_t Line, std::int32_t Column);
    // A diagnostic added once per analysis for each place and text.
    void ReportOnce(TQNWindowDiagnosticSeverity Severity, const QString& Message, const QString& FileName,
                    std::int32_t Line, std::int32_t Column);

    // --- Engine: class defaults and children ----------------------------------------------------
    void ApplyClassDefaults(TQNWindowDesignNode* Node, const QString& ClassName);
    void ApplyImplicitPropertiesFromClass(TQNWindowDesignNode* Node, const QString& ClassName);
    // The start values of the class's own instance variables, in declaration order.
    const std::vector<TImplicitProperty>& ImplicitPropertiesOfClass(const QString& ClassName);
    // The index's FindFunctionInClassOrParents, remembered for the analysis.
    bool FindFunction(const QString& ClassName, const QString& FunctionName, const TQNSymbol*& Function);
    // The class and its ancestors, the class first; a repeated class ends the chain.
    const QStringList& ClassChain(const QString& ClassName);
    void ApplyDefaultPropertiesFromClass(TQNWindowDesignNode* Node, const QString& ClassName);
    void ApplyStructDefaultMembers(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                   const TQNSymbol* Symbol, const QString& ValueText, const QString& PropertyTarget,
                                   const QString& ClassName);
    static bool TryExtractNewChildClassName(const TQNWindowCodeCall& Call, QString& ClassName, bool& bDynamic);
    TQNWindowDesignNode* AddNewChildFromStatement(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                                  const TQNWindowCodeStatement& Statement, const QString& ClassName);
    // False, with a warning at the call, when one more child would pass a creation limit.
    bool TryReserveChildCreation(const QString& ClassName, const QString& FileName, std::int32_t Line,
                                 std::int32_t Column);

    // --- Execution ----------------------------------------------------------------------------
    // One function body being run: in execution mode with its result and local names, in draw
    // mode without.
    struct TRun {
        TQNWindowDesignNode* Node = nullptr;
        TQNWindowExecutionEnvironment* Environment = nullptr;
        const TQNSymbol* Function = nullptr;
        QString ClassName; // the function's owner class
        const TQNWindowCodeStatements* Statements = nullptr;
        TQNWindowFunctionResult* Result = nullptr; // null in draw mode
        const TLocalNames* LocalNames = nullptr;   // null in draw mode
        bool bDrawing = false;
    };

    // Forgets everything one analysis kept (the model included).
    void ResetAnalysis();
    void AnalyzeNodeInitialization(TQNWindowDesignNode* Node, const QString& ClassName);
    void AddClassDeclarationBinding(TQNWindowDesignNode* Node, const QString& ClassName);
    void ExecuteFunction(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                         const TQNSymbol* Function);
    TQNWindowFunctionResult ExecuteFunctionWithResult(TQNWindowDesignNode* Node,
                                                      TQNWindowExecutionEnvironment* Environment,
                                                      const TQNSymbol* Function);
    // Runs the body in execution or draw mode: the recursion guard, the body's range and
    // source, the function stack.
    void RunFunctionBody(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                         const TQNSymbol* Function, bool bDrawing, TQNWindowFunctionResult& Result);
    void ExecuteSuperFunction(const TRun& Run, const TQNWindowCodeCall& Call, const TQNWindowCodeStatement& Statement);
    TStatementFlow ExecuteStatementRange(const TRun& Run, int First, int Last, int LoopDepth);
    static int FindLoopRangeEnd(const TQNWindowCodeStatements& Statements, int Start, int LoopDepth, int Last);
    TStatementFlow ExecuteFunctionStatement(const TRun& Run, const TQNWindowCodeStatement& Statement);
    // A script function called on a window: its callee resolved, the arguments evaluated, the
    // callee's names bound on the target, the body run, the names put back, the out arguments
    // and the result handed to the caller. False when the call runs no script function.
    bool TryExecuteWindowHelperFunction(const TRun& Run, const TQNWindowCodeCall& Call,
                                        const TQNWindowCodeStatement& Statement, bool& bResultAssigned);
    struct THelperCall {
        TQNWindowDesignNode* Target = nullptr;
        TQNWindowExecutionEnvironment* Environment = nullptr; // the target's
        const TQNSymbol* Function = nullptr;
        std::vector<const TQNSymbol*> Parameters;
        std::vector<const TQNSymbol*> Scoped; // parameters and locals
    };
    struct THelperArgument {
        TQNWindowPropertyValue Value;
        bool bWindow = false;
        TQNWindowDesignNode* Window = nullptr;
    };
    // False for a call that is not followed (no function, a self-call, an unknown receiver,
    // which is reported).
    bool ResolveHelperCall(const TRun& Run, const TQNWindowCodeCall& Call, const TQNWindowCodeStatement& Statement,
                           THelperCall& Helper);
    bool IsWindowSymbol(const TQNSymbol* Symbol);
    // The start value of a parameter or local by its declared type.
    TQNWindowPropertyValue DefaultValueOfSymbol(const TQNSymbol* Symbol);
    std::vector<THelperArgument> EvaluateHelperArguments(const TRun& Run, const TQNWindowCodeCall& Call,
                                                         const THelperCall& Helper);
    TCallScope BindHelperNames(const THelperCall& Helper, const std::vector<THelperArgument>& Arguments);
    static void RestoreCallScope(TQNWindowExecutionEnvironment* Environment, const TCallScope& Scope);
    // The out parameters' values by the caller's argument text.
    std::vector<std::pair<QString, TQNWindowFunctionResult>> CollectOutArguments(const TQNWindowCodeCall& Call,
                                                                                 const THelperCall& Helper) const;
    // The right-hand side of the statement is the call alone, or the call inside casts.
    bool AssignmentIsCallResult(const TQNWindowCodeStatement& Statement, const TQNWindowCodeCall& Call);
    void AssignFunctionResult(const TRun& Run, const TQNWindowCodeStatement& Statement,
                              const TQNWindowFunctionResult& Result);
    // Stores what a call gives back (its result, or an out parameter's final value) in the
    // caller's variable TargetText; a declared variable of the landing node also becomes its
    // property, bound to the statement as the property key + DescriptionSuffix.
    void AssignCallOutput(const TRun& Run, const TQNWindowCodeStatement& Statement, const QString& TargetText,
                          const TQNWindowFunctionResult& Result, const QString& DescriptionSuffix);
    void ApplyExecutionAssignment(const TRun& Run, const TQNWindowCodeStatement& Statement);
    void ApplyRuntimeMutation(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                              const TLocalNames* LocalNames, const QString& MutationText, const QString& ClassName);
    void StoreMutationValue(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                            const TLocalNames* LocalNames, const QString& Key, const TQNWindowPropertyValue& Value);
    static bool IsMutationStatement(const TQNWindowCodeStatement& Statement);
    bool TryEvaluateExecutionCondition(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                       const QString& ConditionText, const QString& ClassName, bool& Value,
                                       int Depth = 0);
    bool ShouldExecuteConditions(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                 const QString& FileName, std::int32_t Line, std::int32_t Column,
                                 const std::vector<TQNWindowCodeCondition>& Conditions, const QString& ClassName);
    bool ShouldExecuteStatement(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                const TQNWindowCodeStatement& Statement, const QString& ClassName);
    // One more loop pass within both limits; false (with its warning) ends the loop.
    bool TryTakeLoopPass(int& Passes, const QString& LimitMessage, const QString& FileName,
                         const TQNWindowCodeLoopContext& Loop);
    // The function's parameters and locals, by normalised name.
    const TLocalNames& FunctionLocalNames(const TQNSymbol* Function);

    // --- Native defaults and children -------------------------------------------------------------
    void ApplyNativeWindowDefaults(TQNWindowDesignNode* Node, const QStringList& ClassChain);
    void CreateNativeScrollAreaChildren(TQNWindowDesignNode* Node);
    void CreateNativeComputerChildren(TQNWindowDesignNode* Node);
    TQNWindowDesignNode* AddNativeChild(const QString& Name, const QString& ClassName, TQNWindowDesignNode* Parent,
                                        bool bVisible);
    // A known value without binding, also kept in the target's environment.
    void SetNativeKnownValue(TQNWindowDesignNode* Target, const QString& PropertyName,
                             const TQNWindowPropertyValue& Value);
    void SetNativeReference(TQNWindowDesignNode* Target, const QString& Name, TQNWindowDesignNode* Referenced);

    // --- Native setter calls --------------------------------------------------------------------
    void ApplySetterCall(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                         const TQNWindowCodeCall& Call, const TQNWindowCodeStatement& Statement,
                         const QString& ClassName);
    void SetNodeProperty(const TSetterContext& Context, const QString& PropertyName, const QString& ArgumentText);
    void SetNodeBooleanProperty(const TSetterContext& Context, const QString& PropertyName, bool bValue);
    // The setters that do more than write their arguments or constants, one step each.
    void ApplySpecialSetter(const TSetterContext& Context, int Special);
    TQNWindowPropertyValue EvaluateSetterArgument(const TSetterContext& Context, int Index);
    std::unique_ptr<TQNWindowSourceBinding> SetterCallBinding(const TSetterContext& Context,
                                                              const QString& Description);
    void ApplyShowOrEnable(const TSetterContext& Context, const QString& Property, const QString& Description);
    // Raise moves the window to the end of its parent's children, Lower to the front.
    static void MoveAmongSiblings(TQNWindowDesignNode* Target, bool bRaise);
    void ApplyBaselineData(const TSetterContext& Context);
    void ApplyTextureLayout(const TSetterContext& Context);
    void SetLayoutID(const TSetterContext& Context, int Index, const QString& Property);
    void ApplyStretchedScale(const TSetterContext& Context);
    void ApplyThumbSpan(const TSetterContext& Context);
    void ApplyScrolling(const TSetterContext& Context);
    void ApplyTextWindowPosition(const TSetterContext& Context);

    // --- Draw analysis ---------------------------------------------------------------------------
    void AnalyzeNodeDrawing(TQNWindowDesignNode* Node, const QString& ClassName);
    TStatementFlow ExecuteDrawStatement(const TRun& Run, const TQNWindowCodeStatement& Statement);
    bool TryExecuteDrawHelperFunction(const TRun& Run, const TQNWindowCodeCall& Call);
    void AddDrawCommand(const TRun& Run, const TQNWindowCodeCall& Call, const TQNWindowCodeStatement& Statement);
    void ApplyDrawAssignment(const TRun& Run, const TQNWindowCodeStatement& Statement);
    // Stores a draw-time value under the key and, for a key of the node's own member
    // (self.width), also under the member's name. With bSymbolicNames the value is a symbolic
    // one named by the key (and by the member's name).
    static void StoreDrawValue(TQNWindowExecutionEnvironment* Environment, const QString& Key,
                               const TQNWindowPropertyValue& Value, bool bSymbolicNames);

    // --- State ------------------------------------------------------------------------------------
    TQNProjectIndex* mProjectIndex = nullptr;
    std::unique_ptr<TQNWindowDesignModel> mModel; // only while AnalyzeClass runs
    TQNWindowCodeParser mCodeParser;
    TQNWindowDrawCommandParser mDrawCommandParser;
    TQNWindowExpressionEvaluator mExpressionEvaluator;
    std::unordered_map<const TQNWindowDesignNode*, std::unique_ptr<TQNWindowExecutionEnvironment>> mEnvironments;
    QSet<QString> mCallStack;                     // keys of the functions running, per node
    std::vector<const TQNSymbol*> mFunctionStack; // outermost first
    QSet<std::uint64_t> mInitializedNodes;
    QSet<QString> mResolvingIdentifiers; // defaults being evaluated: a self-reference stops
    QSet<QString> mReportedRuntimeSkips; // place and text of the messages given once
    TQNWindowDesignNode* mActiveNode = nullptr;
    TQNWindowExecutionEnvironment* mActiveEnvironment = nullptr;
    QString mEvaluationClassName;
    TQNWindowDrawPhase mDrawPhase = wdpDrawWindow;
    TQNWindowGetSourceTextEvent mOnGetSourceText;

    // Per analysis: the bounds that keep a hostile or self-recursive class finite, and what
    // one analysis keeps so that no file is read or body parsed twice.
    int mChildNestingDepth = 0;
    int mDefaultDepth = 0;
    int mLoopPassesTaken = 0;
    bool bLoopBudgetReported = false;
    int mStatementsRun = 0;
    bool bStatementBudgetReported = false;
    std::unordered_map<QString, QString> mSourceTexts; // by file key; absent: not read yet
    QSet<QString> mUnreadableFiles;
    std::unordered_map<QString, std::unique_ptr<TQNWindowCodeStatements>> mParsedBodies;
    std::unordered_map<const TQNSymbol*, TLocalNames> mLocalNames;
    // Answers of the index that stay the same for one analysis, by lower-case class name: a
    // miss there costs a look through the package folders every time it is asked.
    std::unordered_map<QString, bool> mWindowClasses;
    std::unordered_map<QString, QStringList> mClassChains;
    std::unordered_map<QString, std::vector<TImplicitProperty>> mImplicitProperties;
    std::unordered_map<QString, const TQNSymbol*> mFunctions; // "class:function"; null: none
};
