// The analyzer's engine: key forms and resolution of references, evaluation with identifier
// lookup, environments, source texts and function bodies, bindings, reported skips, class
// defaults and the creation of NewChild() children.
#include "QNWindowDesignAnalyzer.h"

#include "QNAnsiText.h"
#include "QNProjectIndex.h"
#include "QNTextPool.h"
#include "QNWindowReferenceText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Owner class names are compared ignoring case, as class names are throughout this file. It keeps
// only the members of the class asked for.
bool IsSymbolOfClass(const TQNSymbol& Symbol, const QString& ClassName)
{
    return Symbol.OwnerClassName().compare(ClassName, Qt::CaseInsensitive) == 0;
}

// The declared type of an instance variable without its modifiers; class<...> kept whole.
QString ExtractDeclaredTypeName(const QString& TypeText)
{
    // The class<...> test runs on a form without blanks or tabs, so "class < Foo >" is recognised
    // too and is returned without those blanks.
    QString compact = QNWindowTrimmedText(TypeText);
    compact.remove(QLatin1Char(' '));
    compact.remove(QLatin1Char('\t'));
    if (compact.startsWith(QLatin1StringView("class<"), Qt::CaseInsensitive))
        return compact;
    // Any other type text goes to QNLastWordExcept with the variable modifiers it must pass over.
    return QNLastWordExcept(
        TypeText, {QLatin1StringView("config"), QLatin1StringView("globalconfig"), QLatin1StringView("localized"),
                   QLatin1StringView("const"), QLatin1StringView("private"), QLatin1StringView("protected"),
                   QLatin1StringView("transient"), QLatin1StringView("travel"), QLatin1StringView("editconst")});
}

// For each "[" its matching "]" (brackets nest), -1 for the unmatched ones.
std::vector<qsizetype> MatchBrackets(const QString& Text)
{
    // One slot per character, so callers look up a "[" by its position. Every slot starts at -1.
    std::vector<qsizetype> matches(Text.size(), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('[')) {
            open.push_back(i);
        } else if (Text[i] == QLatin1Char(']') && !open.empty()) {
            matches[open.back()] = i;
            open.pop_back();
        }
    }
    return matches;
}

// The evaluation context of ResolveExpressionIdentifier, restored when the scope ends.
class TActiveContextScope {
public:
    // The three current values are saved before the new node, environment and class are installed.
    // An evaluation nested inside another one therefore returns to the outer context.
    TActiveContextScope(TQNWindowDesignNode*& ActiveNode, TQNWindowExecutionEnvironment*& ActiveEnvironment,
                        QString& ClassName, TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                        const QString& NewClassName)
        : mActiveNode(ActiveNode), mActiveEnvironment(ActiveEnvironment), mClassName(ClassName), mSavedNode(ActiveNode),
          mSavedEnvironment(ActiveEnvironment), mSavedClassName(ClassName)
    {
        mActiveNode = Node;
        mActiveEnvironment = Environment;
        mClassName = NewClassName;
    }
    // Restoring happens on every scope exit, so identifier resolution never sees the context of a
    // finished evaluation.
    ~TActiveContextScope()
    {
        mActiveNode = mSavedNode;
        mActiveEnvironment = mSavedEnvironment;
        mClassName = mSavedClassName;
    }
    // Copying is deleted because a copy would restore the saved context a second time.
    TActiveContextScope(const TActiveContextScope&) = delete;
    TActiveContextScope& operator=(const TActiveContextScope&) = delete;

private:
    TQNWindowDesignNode*& mActiveNode;
    TQNWindowExecutionEnvironment*& mActiveEnvironment;
    QString& mClassName;
    TQNWindowDesignNode* mSavedNode;
    TQNWindowExecutionEnvironment* mSavedEnvironment;
    QString mSavedClassName;
};

} // namespace

// Every identifier the evaluator cannot read by itself comes back here. Resolution reads
// mActiveNode, mActiveEnvironment and mEvaluationClassName, which EvaluateInContext sets through
// TActiveContextScope.
TQNWindowDesignAnalyzer::TQNWindowDesignAnalyzer(TQNProjectIndex* AProjectIndex) : mProjectIndex(AProjectIndex)
{
    mExpressionEvaluator.SetOnResolveIdentifier(
        [this](TQNWindowExpressionEvaluator&, const QString& Identifier, TQNWindowPropertyValue& Value) {
            return ResolveExpressionIdentifier(Identifier, Value);
        });
}

TQNWindowDesignAnalyzer::~TQNWindowDesignAnalyzer() = default;

// --- Key forms and resolution ---------------------------------------------------------------

QString TQNWindowDesignAnalyzer::ResolveIndexedReference(const QString& Reference, TQNWindowDesignNode* Node,
                                                         const QString& ClassName,
                                                         TQNWindowExecutionEnvironment* Environment)
{
    // A reference without "[" needs no bracket matching and is copied apart from its blanks.
    const bool bHasIndex = Reference.contains(QLatin1Char('['));
    const std::vector<qsizetype> matches = bHasIndex ? MatchBrackets(Reference) : std::vector<qsizetype>();
    QString key;
    key.reserve(Reference.size());
    for (qsizetype i = 0; i < Reference.size(); ++i) {
        const QChar c = Reference[i];
        // Only a "[" with a matching "]" has its index evaluated. An unmatched "[" falls through
        // and is copied as an ordinary character.
        if (bHasIndex && c == QLatin1Char('[') && matches[i] >= 0) {
            // The index text is everything strictly between the brackets. In "Items[i+1].Text"
            // with i known to be 2, "i+1" is evaluated to 3 and the key becomes Items[3].Text
            // before normalisation.
            const QString indexText = Reference.mid(i + 1, matches[i] - i - 1);
            const TQNWindowPropertyValue index = EvaluateExpression(indexText, Node, ClassName, Environment);
            std::int32_t number = 0;
            key += QLatin1Char('[');
            // An index that evaluates to a whole number is written as that number. Otherwise the
            // normalised index text is kept, so the key still names the slot symbolically instead
            // of failing.
            key += QNTryGetWindowIndex(index, number) ? QString::number(number) : QNNormalizeWindowReference(indexText);
            key += QLatin1Char(']');
            // Jumping to the matching "]" skips the nested index text; the loop's ++i then moves
            // past the bracket.
            i = matches[i];
            continue;
        }
        // Whitespace outside brackets is dropped, so "winlist . header" and "winlist.header" give
        // the same key.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        key += c;
    }
    return TQNLexer::NormalizeIdentifier(key);
}

QString TQNWindowDesignAnalyzer::ResolveAssignmentTarget(const QString& TargetText, TQNWindowDesignNode* Node,
                                                         const QString& ClassName,
                                                         TQNWindowExecutionEnvironment* Environment)
{
    // An empty result means "no assignment target". AddNewChildFromStatement relies on this to
    // leave the new child unbound.
    const QString target = QNNormalizeAssignmentTarget(TargetText);
    if (target.isEmpty())
        return target;
    return ResolveIndexedReference(target, Node, ClassName, Environment);
}

TQNWindowDesignNode* TQNWindowDesignAnalyzer::ResolveWindowReference(const QString& Reference,
                                                                     TQNWindowDesignNode* Node,
                                                                     const QString& ClassName,
                                                                     TQNWindowExecutionEnvironment* Environment)
{
    // An empty class name falls back to the class of the evaluation in progress.
    const QString className = ClassName.isEmpty() ? mEvaluationClassName : ClassName;
    const QString reference = QNWindowTrimmedText(Reference);

    // A cast such as MenuThing(winOther) names what its single argument names.
    const qsizetype open = reference.indexOf(QLatin1Char('('));
    // open > 0 demands a name before "(", so a parenthesised expression such as "(x)" is not taken
    // for a cast.
    if (open > 0 && reference.endsWith(QLatin1Char(')'))) {
        const QString inner = QNWindowTrimmedText(QStringView(reference).mid(open + 1, reference.size() - open - 2));
        // An argument list with a comma is a real call, not a cast, so the whole text is resolved
        // as written.
        if (!inner.isEmpty() && !inner.contains(QLatin1Char(','))) {
            if (TQNWindowDesignNode* found = ResolveWindowReference(inner, Node, className, Environment))
                return found;
            // A cast of None names no window. Any other inner text that resolves to nothing falls
            // through to a lookup of the whole reference.
            if (QNNormalizeWindowReference(inner) == QLatin1StringView("none"))
                return nullptr;
        }
    }

    const QString key = ResolveIndexedReference(reference, Node, className, Environment);
    // self, super and an empty key all name the node the code runs on.
    if (key.isEmpty() || key == QLatin1StringView("self") || key == QLatin1StringView("super"))
        return Node;
    if (!Environment)
        return nullptr;
    // A window-typed variable that no NewChild() has assigned yet maps to null. That null is
    // returned without trying any shorter prefix.
    const auto exact = Environment->WindowVariables.find(key);
    if (exact != Environment->WindowVariables.end())
        return exact->second;
    // winlist.header names the window of the longest prefix that is a window variable.
    for (qsizetype dot = key.lastIndexOf(QLatin1Char('.')); dot > 0; dot = key.lastIndexOf(QLatin1Char('.'), dot - 1)) {
        // lastIndexOf works from the end, so the longest prefix is tried first. For "a.b.c" the
        // lookup tries "a.b", then "a". The dot > 0 condition keeps every prefix non-empty.
        const auto found = Environment->WindowVariables.find(key.left(dot));
        if (found != Environment->WindowVariables.end())
            return found->second;
    }
    return nullptr;
}

bool TQNWindowDesignAnalyzer::TryResolveWindowKey(const QString& Key, TQNWindowDesignNode* Node,
                                                  TQNWindowExecutionEnvironment* Environment,
                                                  TQNWindowDesignNode*& Window) const
{
    // Returning true with a null Window means the key is known to name no window, as with none.
    // Returning false means the key is not known at all.
    Window = nullptr;
    if (Key == QLatin1StringView("none"))
        return true;
    if (Key == QLatin1StringView("self") || Key == QLatin1StringView("super")) {
        Window = Node;
        return true;
    }
    if (!Environment)
        return false;
    const auto found = Environment->WindowVariables.find(Key);
    if (found == Environment->WindowVariables.end())
        return false;
    Window = found->second;
    return true;
}

TQNWindowDesignAnalyzer::TAssignmentTarget
TQNWindowDesignAnalyzer::ResolveAssignmentLanding(const QString& Key, TQNWindowDesignNode* Node,
                                                  TQNWindowExecutionEnvironment* Environment)
{
    // By default the assignment lands on the node itself under the full key.
    TAssignmentTarget target;
    target.Node = Node;
    target.Environment = Environment;
    target.PropertyKey = Key;
    if (Environment) {
        // The longest prefix that is a window variable decides where the assignment lands. For
        // "winlist.header.width", "winlist.header" is tried before "winlist".
        for (qsizetype dot = Key.lastIndexOf(QLatin1Char('.')); dot > 0;
             dot = Key.lastIndexOf(QLatin1Char('.'), dot - 1)) {
            const auto found = Environment->WindowVariables.find(Key.left(dot));
            if (found == Environment->WindowVariables.end())
                continue;
            // The prefix is a window variable with no window yet. The assignment is blocked rather
            // than stored on the wrong node.
            if (!found->second) {
                target.bBlocked = true;
                return target;
            }
            // The write moves to that window's own node and environment, under the rest of the
            // key. With "winlist" found, the key becomes "header.width".
            target.Node = found->second;
            target.Environment = GetEnvironment(found->second);
            target.PropertyKey = Key.mid(dot + 1);
            break;
        }
    }
    // A key with a period that no window variable prefixes (a member of the node's own struct,
    // such as textcolor.r) stays whole on the node, as the class defaults record members.
    target.Root = QNWindowKeyRoot(target.PropertyKey);
    return target;
}

// --- Evaluation -------------------------------------------------------------------------------------

TQNWindowPropertyValue TQNWindowDesignAnalyzer::EvaluateExpression(const QString& ExpressionText,
                                                                   TQNWindowDesignNode* Node, const QString& ClassName,
                                                                   TQNWindowExecutionEnvironment* Environment)
{
    // The order matters: DynamicLoadObject patterns and default references need the project index
    // or textual handling that the general evaluator does not do.
    TQNWindowPropertyValue value;
    if (TryEvaluateStaticDynamicLoadObject(ExpressionText, value))
        return value;
    if (TryEvaluateDefaultReference(ExpressionText, Node, ClassName, Environment, value))
        return value;
    return EvaluateInContext(ExpressionText, Node, Environment, ClassName);
}

TQNWindowPropertyValue TQNWindowDesignAnalyzer::EvaluateInContext(const QString& Text, TQNWindowDesignNode* Node,
                                                                  TQNWindowExecutionEnvironment* Environment,
                                                                  const QString& ClassName)
{
    // The scope installs this node, environment and class for identifier callbacks only while
    // Evaluate runs.
    const TActiveContextScope scope(mActiveNode, mActiveEnvironment, mEvaluationClassName, Node, Environment,
                                    ClassName);
    return mExpressionEvaluator.Evaluate(Text);
}

bool TQNWindowDesignAnalyzer::TryEvaluateStaticDynamicLoadObject(const QString& ExpressionText,
                                                                 TQNWindowPropertyValue& Value) const
{
    // Value is preset to Unknown, so callers get an Unknown value whenever this returns false.
    Value = TQNWindowPropertyValue::Unknown(ExpressionText);
    const QString compact = QNCompactWindowText(ExpressionText);
    if (compact.isEmpty())
        return false;

    QString inner = compact;
    QString castType;
    const qsizetype open = compact.indexOf(QLatin1Char('('));
    // An outer Font(...) or Texture(...) cast is peeled off and supplies the object type. Casts to
    // other types leave the text whole.
    if (open > 0 && compact.endsWith(QLatin1Char(')'))) {
        const QString type = compact.left(open);
        if (type.compare(QLatin1StringView("Font"), Qt::CaseInsensitive) == 0 ||
            type.compare(QLatin1StringView("Texture"), Qt::CaseInsensitive) == 0) {
            castType = type;
            inner = compact.mid(open + 1, compact.size() - open - 2);
        }
    }
    const QString lowerInner = TQNLexer::NormalizeIdentifier(inner);
    if (!lowerInner.contains(QLatin1StringView("dynamicloadobject(")))
        return false;

    // The first quoted text inside is taken as the object path.
    const qsizetype firstQuote = inner.indexOf(QLatin1Char('"'));
    const qsizetype secondQuote = firstQuote < 0 ? -1 : inner.indexOf(QLatin1Char('"'), firstQuote + 1);
    if (secondQuote < 0)
        return false;
    const QString path = inner.mid(firstQuote + 1, secondQuote - firstQuote - 1);
    if (path.isEmpty())
        return false;

    QString objectType = castType;
    if (objectType.isEmpty()) {
        // Without a cast, the type must come from a class'...' argument.
        const qsizetype classWord = lowerInner.indexOf(QLatin1StringView("class'"));
        if (classWord < 0)
            return false;
        // Adding 6 skips the characters of "class'" to reach the type name.
        const qsizetype start = classWord + 6;
        const qsizetype end = inner.indexOf(QLatin1Char('\''), start);
        if (end < 0)
            return false;
        objectType = inner.mid(start, end - start);
    }
    // Only Font and Texture loads are resolved statically. Any other type leaves the value
    // Unknown.
    if (objectType.compare(QLatin1StringView("Font"), Qt::CaseInsensitive) != 0 &&
        objectType.compare(QLatin1StringView("Texture"), Qt::CaseInsensitive) != 0)
        return false;
    // For Texture(DynamicLoadObject("Pkg.Tex",class'Texture')), castType is Texture and path is
    // Pkg.Tex, giving the text Texture'Pkg.Tex'.
    Value = TQNWindowPropertyValue::KnownText(objectType + QLatin1Char('\'') + path + QLatin1Char('\''));
    return true;
}

bool TQNWindowDesignAnalyzer::TryEvaluateDefaultReference(const QString& ExpressionText, TQNWindowDesignNode* Node,
                                                          const QString& ClassName,
                                                          TQNWindowExecutionEnvironment* Environment,
                                                          TQNWindowPropertyValue& Value)
{
    Value = TQNWindowPropertyValue::Unknown(ExpressionText);
    // Without a project index, class defaults cannot be looked up.
    if (!mProjectIndex)
        return false;
    const QString reference = QNCompactWindowText(ExpressionText);
    const QString key = TQNLexer::NormalizeIdentifier(reference);

    QString className;
    QString property;
    // For class'Foo'.default.Width, the closing quote is at 9 and ".default." follows at 10. This
    // gives class name Foo and property Width from position 19.
    if (key.startsWith(QLatin1StringView("class'"))) {
        const qsizetype close = key.indexOf(QLatin1Char('\''), 6);
        if (close < 0 || QStringView(key).mid(close + 1, 9) != QLatin1StringView(".default."))
            return false;
        className = reference.mid(6, close - 6);
        property = reference.mid(close + 10);
    } else if (key.startsWith(QLatin1StringView("default."))) {
        className = ClassName;
        property = reference.mid(8);
    } else {
        return false;
    }
    className = QNShortObjectName(className);
    property = QNNormalizeWindowReference(property);
    if (className.isEmpty() || property.isEmpty())
        return false;

    // The named class may not be indexed yet, so it is indexed before its defaults are searched.
    mProjectIndex->EnsureClassIndexed(className);
    const TQNSymbol* symbol = nullptr;
    if (!mProjectIndex->FindDefaultValueInClassOrParents(className, property, symbol))
        return false;
    // The guard names both class and property, so equal property names in different classes do not
    // block each other.
    const QString guard =
        QStringLiteral("default:") + QNNormalizeWindowReference(className) + QLatin1Char(':') + property;
    // A default that leads back to itself, or a chain deeper than MaxDefaultDepth, stops here with
    // Value still Unknown.
    if (mResolvingIdentifiers.contains(guard) || mDefaultDepth >= MaxDefaultDepth)
        return false;
    const QString valueText = symbol->DefaultValueText();
    mResolvingIdentifiers.insert(guard);
    ++mDefaultDepth;
    // The default text is evaluated as code of the class that declares it, so its identifiers
    // resolve against that class. Node and environment stay those of the caller.
    Value = EvaluateInContext(valueText, Node, Environment, className);
    --mDefaultDepth;
    mResolvingIdentifiers.remove(guard);
    return true;
}

bool TQNWindowDesignAnalyzer::ResolveExpressionIdentifier(const QString& Identifier, TQNWindowPropertyValue& Value)
{
    // Each return of false leaves Value Unknown, which the evaluator treats as an unresolved
    // identifier.
    Value = TQNWindowPropertyValue::Unknown(Identifier);
    const QString key = QNNormalizeWindowReference(Identifier);
    if (key.isEmpty())
        return false;

    // "arraycount(" has 11 characters, and the size test demands at least one character inside.
    // For "arraycount(items)", mid(11, 5) yields "items".
    if (key.size() > 12 && key.startsWith(QLatin1StringView("arraycount(")) && key.endsWith(QLatin1Char(')'))) {
        int count = 0;
        if (!TryGetStaticArrayCount(mEvaluationClassName, key.mid(11, key.size() - 12), mActiveNode, count))
            return false;
        Value = TQNWindowPropertyValue::KnownNumber(count, Identifier);
        return true;
    }
    // An identifier whose default is being evaluated further up the stack is left unresolved,
    // which ends the cycle.
    if (mResolvingIdentifiers.contains(key))
        return false;

    if (mActiveEnvironment) {
        // Values the executed code has assigned take precedence over node properties and class
        // defaults.
        const auto found = mActiveEnvironment->Values.find(key);
        if (found != mActiveEnvironment->Values.end()) {
            Value = found->second;
            return true;
        }
        // A member of a window variable: winlist.header.width is winlist's header.width.
        for (qsizetype dot = key.lastIndexOf(QLatin1Char('.')); dot > 0;
             dot = key.lastIndexOf(QLatin1Char('.'), dot - 1)) {
            // The first window-variable prefix found decides. A member of it is read from that
            // window and never from the current node.
            const auto window = mActiveEnvironment->WindowVariables.find(key.left(dot));
            if (window == mActiveEnvironment->WindowVariables.end())
                continue;
            const QString member = key.mid(dot + 1);
            // A window variable without a window, or a key ending in ".", resolves to nothing.
            // There is no fallback to other sources.
            if (!window->second || member.isEmpty())
                return false;
            return window->second->TryGetProperty(member, Value);
        }
    }
    // Node properties hold class defaults and earlier assignments that are not mirrored in the
    // environment.
    if (mActiveNode && mActiveNode->TryGetProperty(key, Value))
        return true;

    if (!mProjectIndex || mEvaluationClassName.isEmpty())
        return false;
    const TQNSymbol* symbol = nullptr;
    // An enum tag evaluates to its own name as text.
    if (mProjectIndex->FindSymbolInClassOrParents(mEvaluationClassName, Identifier, symbol) &&
        symbol->Kind == uskEnumTag) {
        Value = TQNWindowPropertyValue::KnownText(symbol->Name);
        return true;
    }
    // Unlike TryEvaluateDefaultReference, Evaluate is called directly here, so the default is
    // evaluated in the current node, environment and class.
    if (mDefaultDepth < MaxDefaultDepth &&
        mProjectIndex->FindDefaultValueInClassOrParents(mEvaluationClassName, Identifier, symbol)) {
        const QString valueText = symbol->DefaultValueText();
        // The key is marked as being resolved and the depth counter is raised. Both are undone
        // once evaluation returns.
        mResolvingIdentifiers.insert(key);
        ++mDefaultDepth;
        Value = mExpressionEvaluator.Evaluate(valueText);
        --mDefaultDepth;
        mResolvingIdentifiers.remove(key);
        return true;
    }
    return false;
}

bool TQNWindowDesignAnalyzer::TryGetStaticArrayCount(const QString& ClassName, const QString& Reference,
                                                     TQNWindowDesignNode* Node, int& Count)
{
    // Count stays 0 whenever the result is false.
    Count = 0;
    QString key = QNNormalizeWindowReference(Reference);
    if (key.isEmpty())
        return false;
    // "self." is stripped so self.Items and Items count the same array.
    if (key.startsWith(QLatin1StringView("self.")))
        key = key.mid(5);
    key = QNWindowKeyRoot(key);

    const TQNSymbol* symbol = nullptr;
    if (mProjectIndex && mProjectIndex->FindSymbolInClassOrParents(ClassName, key, symbol)) {
        // The bound may sit in either the declaration text or the type name, so both are scanned
        // as one text.
        const QString text = symbol->DeclarationText + QLatin1Char(' ') + symbol->TypeName;
        // Bracket pairs are scanned left to right; the first whose content is an integer gives the
        // count.
        for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0;) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0)
                break;
            bool bInteger = false;
            const int bound = QNWindowTrimmedText(QStringView(text).mid(open + 1, close - open - 1)).toInt(&bInteger);
            if (bInteger) {
                Count = bound;
                // A negative bound gives false, although Count keeps that value.
                return Count >= 0;
            }
            open = text.indexOf(QLatin1Char('['), close + 1);
        }
    }
    // A bound written as a constant name: the highest index the node has, plus one.
    if (!Node)
        return false;
    QStringList names;
    Node->CollectPropertyNames(names);
    // Property names such as "items[3]" carry the indices the node has received.
    const QString prefix = key + QLatin1Char('[');
    int highest = -1;
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const qsizetype close = name.indexOf(QLatin1Char(']'), prefix.size());
        if (close < 0)
            continue;
        bool bInteger = false;
        const int index = QStringView(name).mid(prefix.size(), close - prefix.size()).toInt(&bInteger);
        // With names items[0] and items[4], highest becomes 4, so Count is 5. An index that is not
        // an integer is ignored.
        if (bInteger && index > highest)
            highest = index;
    }
    // No indexed property at all means the count cannot be known.
    if (highest < 0)
        return false;
    Count = highest + 1;
    return true;
}

// --- Environments, sources, bindings, skips --------------------------------------------------------

TQNWindowExecutionEnvironment* TQNWindowDesignAnalyzer::GetEnvironment(TQNWindowDesignNode* Node)
{
    // A null node has no environment.
    if (!Node)
        return nullptr;
    // The environment is created on first use and owned by mEnvironments. Its address does not
    // change while the entry stays in the map.
    std::unique_ptr<TQNWindowExecutionEnvironment>& slot = mEnvironments[Node];
    if (!slot) {
        slot = std::make_unique<TQNWindowExecutionEnvironment>();
        // Every new environment starts with "self" bound to its own node.
        slot->WindowVariables.emplace(QStringLiteral("self"), Node);
    }
    return slot.get();
}

void TQNWindowDesignAnalyzer::UpdateNodeEnvironmentValue(TQNWindowDesignNode* Node, const QString& PropertyName,
                                                         const TQNWindowPropertyValue& Value)
{
    const QString key = QNNormalizeWindowReference(PropertyName);
    if (!Node || key.isEmpty())
        return;
    // Only the environment changes; the node's own properties are left as they are.
    GetEnvironment(Node)->Values.insert_or_assign(key, Value);
}

void TQNWindowDesignAnalyzer::SynchronizeNodePropertiesToEnvironment(TQNWindowDesignNode* Node)
{
    if (!Node)
        return;
    TQNWindowExecutionEnvironment* environment = GetEnvironment(Node);
    // Each property of the node is copied into the environment, overwriting values of the same
    // key.
    for (const auto& [name, value] : Node->PropertyValues()) {
        const QString key = QNNormalizeWindowReference(name);
        if (!key.isEmpty())
            environment->Values.insert_or_assign(key, value);
    }
}

bool TQNWindowDesignAnalyzer::TryGetSourceText(const QString& FileName, QString& Text)
{
    Text.clear();
    // Files are cached under a normalised file key, so different spellings of one path share an
    // entry.
    const QString key = TQNProjectIndex::NormalizeFileKey(FileName);
    const auto cached = mSourceTexts.find(key);
    if (cached != mSourceTexts.end()) {
        Text = cached->second;
        return true;
    }
    // A file that failed once is never read again during this analysis.
    if (mUnreadableFiles.contains(key))
        return false;
    if (!ReadSourceText(FileName, Text)) {
        mUnreadableFiles.insert(key);
        return false;
    }
    // Only the first successful read of a file is recorded in the model. SourcesUnchanged later
    // compares against that length and hash.
    mSourceTexts.emplace(key, Text);
    if (mModel)
        mModel->SourceTexts.push_back({FileName, Text.size(), QNSourceTextHash(Text)});
    return true;
}

bool TQNWindowDesignAnalyzer::ReadSourceText(const QString& FileName, QString& Text)
{
    Text.clear();
    bool bRead = false;
    // The source-text callback, when set and successful, takes precedence over the disk. If it
    // returns false, the file is read from disk with byte-order-mark detection.
    if (mOnGetSourceText && mOnGetSourceText(*this, FileName, Text))
        bRead = true;
    else if (!FileName.isEmpty() && QFileInfo(FileName).isFile())
        bRead = TryReadTextFileDetectingBom(FileName, Text);
    // On failure, any partial text is cleared.
    if (!bRead)
        Text.clear();
    return bRead;
}

bool TQNWindowDesignAnalyzer::SourcesUnchanged(const TQNWindowDesignModel& AModel)
{
    QString text;
    // Every recorded source is read again, bypassing the cache; one unreadable file or a different
    // length or hash gives false. A model with no recorded sources counts as unchanged. The text
    // buffer is reused across files.
    return std::all_of(AModel.SourceTexts.begin(), AModel.SourceTexts.end(), [&](const TQNWindowSourceText& Source) {
        return ReadSourceText(Source.FileName, text) && text.size() == Source.Length &&
               QNSourceTextHash(text) == Source.Hash;
    });
}

bool TQNWindowDesignAnalyzer::FindFunctionFoldRange(const TQNSymbol* Function, const TQNFoldRange*& FoldRange)
{
    // The parsed file is looked up by the function's file name first, then by its owner class.
    FoldRange = nullptr;
    if (!mProjectIndex || !Function)
        return false;
    const TQNParsedFile* file = nullptr;
    if (!mProjectIndex->FindParsedFileByFileName(Function->SourceFileName(), file) &&
        !mProjectIndex->FindParsedFileByClass(Function->OwnerClassName(), file))
        return false;
    // The first function range of that name is kept as a fallback. A range that contains the
    // symbol's start position replaces it and ends the search, which picks the right one among
    // same-named functions.
    for (const auto& range : file->CodeFoldRanges) {
        if (range->Kind != ufkFunction || range->Name.compare(Function->Name, Qt::CaseInsensitive) != 0)
            continue;
        if (!FoldRange)
            FoldRange = range.get();
        if (range->StartPos <= Function->StartPos && Function->StartPos <= range->EndPos) {
            FoldRange = range.get();
            break;
        }
    }
    return FoldRange != nullptr;
}

const TQNWindowCodeStatements* TQNWindowDesignAnalyzer::ParseFunctionBody(const TQNSymbol* Function,
                                                                          const QString& SourceText,
                                                                          const TQNFoldRange* FoldRange)
{
    // Bodies are cached by file and fold range. One function body is parsed once per analysis,
    // however often it runs.
    const QString key = TQNProjectIndex::NormalizeFileKey(Function->SourceFileName()) + QLatin1Char(':') +
                        QString::number(FoldRange->StartPos) + QLatin1Char(':') + QString::number(FoldRange->EndPos);
    std::unique_ptr<TQNWindowCodeStatements>& slot = mParsedBodies[key];
    // An empty result is cached as well, so a body that yields no statements is not parsed again.
    if (!slot)
        slot = std::make_unique<TQNWindowCodeStatements>(
            mCodeParser.ParseFunction(Function->SourceFileName(), SourceText, FoldRange->StartPos, FoldRange->EndPos));
    return slot.get();
}

QString TQNWindowDesignAnalyzer::BuildStatementConditionText(const TQNWindowCodeStatement& Statement)
{
    QStringList parts;
    for (const TQNWindowCodeCondition& condition : Statement.Conditions) {
        const QString text = QNWindowTrimmedText(condition.ExpressionText);
        if (text.isEmpty())
            continue;
        // Conditions A and negated B give "(A) and (not (B))". Empty condition texts are skipped,
        // and no conditions give the empty text.
        const QString shown = condition.bNegated ? QStringLiteral("not (") + text + QLatin1Char(')') : text;
        parts.append(QLatin1Char('(') + shown + QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(" and "));
}

std::unique_ptr<TQNWindowSourceBinding>
TQNWindowDesignAnalyzer::CreateStatementBinding(const TQNWindowCodeStatement* Statement,
                                                TQNWindowSourceBindingKind Kind, const QString& Description)
{
    auto binding = std::make_unique<TQNWindowSourceBinding>();
    binding->Kind = Kind;
    binding->Description = Description;
    // Without a statement, the binding carries only its kind and description.
    if (Statement) {
        binding->AssignLocation(Statement->SourceFileName, Statement->Line, Statement->Column, Statement->StartPos,
                                Statement->EndPos);
        binding->ConditionText = BuildStatementConditionText(*Statement);
    }
    return binding;
}

std::unique_ptr<TQNWindowSourceBinding>
TQNWindowDesignAnalyzer::CreateCallBinding(const TQNWindowCodeStatement* Statement, const TQNWindowCodeCall* Call,
                                           const QString& Description, TQNWindowSourceBindingKind Kind)
{
    auto binding = std::make_unique<TQNWindowSourceBinding>();
    binding->Kind = Kind;
    binding->Description = Description;
    // The binding points at the call itself, not the whole statement, and needs both pointers to
    // get a location.
    if (Statement && Call) {
        binding->AssignLocation(Statement->SourceFileName, Call->Line, Call->Column, Call->StartPos, Call->EndPos);
        binding->ConditionText = BuildStatementConditionText(*Statement);
    }
    return binding;
}

std::unique_ptr<TQNWindowSourceBinding> TQNWindowDesignAnalyzer::CreateSymbolBinding(const TQNSymbol* Symbol,
                                                                                     TQNWindowSourceBindingKind Kind,
                                                                                     const QString& Description)
{
    auto binding = std::make_unique<TQNWindowSourceBinding>();
    binding->Kind = Kind;
    binding->Description = Description;
    // Symbol bindings point at the symbol's declaration and carry no condition text.
    if (Symbol)
        binding->AssignLocation(Symbol->SourceFileName(), Symbol->Line, Symbol->Column, Symbol->StartPos,
                                Symbol->EndPos);
    return binding;
}

void TQNWindowDesignAnalyzer::ReportRuntimeSkip(const QString& Message, const QString& FileName, std::int32_t Line,
                                                std::int32_t Column)
{
    // Runtime skips are informational and pass through the same once-only filter as warnings.
    ReportOnce(wdsInformation, Message, FileName, Line, Column);
}

void TQNWindowDesignAnalyzer::ReportOnce(TQNWindowDiagnosticSeverity Severity, const QString& Message,
                                         const QString& FileName, std::int32_t Line, std::int32_t Column)
{
    // Without a model there is nowhere to report, and blank messages are dropped.
    if (!mModel || QNWindowTrimmedText(Message).isEmpty())
        return;
    // A report is identified by severity, normalised file name, line, column and normalised
    // message. Only an exact repeat at the same place is suppressed.
    const QString key = QString::number(Severity) + QLatin1Char(':') + QNNormalizeWindowReference(FileName) +
                        QLatin1Char(':') + QString::number(Line) + QLatin1Char(':') + QString::number(Column) +
                        QLatin1Char(':') + QNNormalizeWindowReference(Message);
    if (mReportedRuntimeSkips.contains(key))
        return;
    mReportedRuntimeSkips.insert(key);
    mModel->AddDiagnostic(Severity, Message, FileName, Line, Column);
}

// --- Class defaults ----------------------------------------------------------------------------------

bool TQNWindowDesignAnalyzer::FindFunction(const QString& ClassName, const QString& FunctionName,
                                           const TQNSymbol*& Function)
{
    Function = nullptr;
    if (!mProjectIndex)
        return false;
    const QString key =
        TQNLexer::NormalizeIdentifier(ClassName) + QLatin1Char(':') + TQNLexer::NormalizeIdentifier(FunctionName);
    const auto cached = mFunctions.find(key);
    // A failed lookup is cached as null as well, so a missing function is searched only once per
    // class and name.
    if (cached != mFunctions.end()) {
        Function = cached->second;
        return Function != nullptr;
    }
    // The lookup's result is not checked here; Function is whatever it set, null when nothing was
    // found.
    mProjectIndex->FindFunctionInClassOrParents(ClassName, FunctionName, Function);
    mFunctions.emplace(key, Function);
    return Function != nullptr;
}

const QStringList& TQNWindowDesignAnalyzer::ClassChain(const QString& ClassName)
{
    // Chains are cached per normalised class name and returned by reference into the cache.
    const QString cacheKey = QNNormalizeWindowReference(ClassName);
    const auto cached = mClassChains.find(cacheKey);
    if (cached != mClassChains.end())
        return cached->second;
    QStringList chain;
    QSet<QString> seen;
    for (QString current = ClassName; !current.isEmpty();) {
        const QString key = QNNormalizeWindowReference(current);
        // A class met a second time ends the walk, so an inheritance cycle cannot loop forever.
        if (seen.contains(key))
            break;
        seen.insert(key);
        chain.append(current);
        // Each class is indexed as it is reached, which is needed before its parent name and
        // parsed file can be looked up.
        mProjectIndex->EnsureClassIndexed(current);
        // Its defaults and declarations shape the model even when no function of it runs: its
        // text is one the model is built from.
        const TQNParsedFile* file = nullptr;
        QString text;
        if (mProjectIndex->FindParsedFileByClass(current, file))
            TryGetSourceText(file->SourceFileName, text);
        // An empty parent name ends the chain at the root.
        current = mProjectIndex->GetParentClassName(current);
    }
    return mClassChains.emplace(cacheKey, std::move(chain)).first->second;
}

void TQNWindowDesignAnalyzer::ApplyClassDefaults(TQNWindowDesignNode* Node, const QString& ClassName)
{
    if (!Node || !mProjectIndex)
        return;
    // The chain runs from the class up to its root and is walked in reverse, so a subclass
    // overrides what its parents set.
    const QStringList chain = ClassChain(ClassName);
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        // Per class, the type-based start values come first and that class's defaultproperties
        // second, so explicit defaults override them.
        ApplyImplicitPropertiesFromClass(Node, *it);
        ApplyDefaultPropertiesFromClass(Node, *it);
    }
    ApplyNativeWindowDefaults(Node, chain);
    // Everything set so far is mirrored into the environment, where the executed code looks values
    // up first.
    SynchronizeNodePropertiesToEnvironment(Node);

    TQNWindowPropertyValue value;
    // x, y and bIsVisible are always present after this, as 0, 0 and false when no class sets
    // them.
    if (!Node->TryGetProperty(QStringLiteral("x"), value))
        Node->SetProperty(QStringLiteral("x"), TQNWindowPropertyValue::KnownNumber(0));
    if (!Node->TryGetProperty(QStringLiteral("y"), value))
        Node->SetProperty(QStringLiteral("y"), TQNWindowPropertyValue::KnownNumber(0));
    if (!Node->TryGetProperty(QStringLiteral("bIsVisible"), value))
        Node->SetProperty(QStringLiteral("bIsVisible"), TQNWindowPropertyValue::KnownBoolean(false));

    // Native children are created when these flags exist at all, whatever their value.
    if (Node->TryGetProperty(QStringLiteral("bNativeScrollAreaWindow"), value))
        CreateNativeScrollAreaChildren(Node);
    if (Node->TryGetProperty(QStringLiteral("bNativeComputerWindow"), value))
        CreateNativeComputerChildren(Node);
}

void TQNWindowDesignAnalyzer::ApplyImplicitPropertiesFromClass(TQNWindowDesignNode* Node, const QString& ClassName)
{
    if (!Node || !mProjectIndex)
        return;
    TQNWindowExecutionEnvironment* environment = GetEnvironment(Node);
    TQNWindowPropertyValue existing;
    // Start values are cached per class; only properties the node does not have yet receive one.
    for (const TImplicitProperty& property : ImplicitPropertiesOfClass(ClassName)) {
        // Skipping existing properties keeps a parent's defaultproperties from being reset by a
        // subclass's start value.
        if (Node->TryGetProperty(property.Key, existing))
            continue;
        Node->SetProperty(property.Key, property.Value);
        // The start value goes to the environment as well, where executed code looks it up first.
        environment->Values.insert_or_assign(property.Key, property.Value);
        // Window-typed variables start as window variables mapped to null. References through them
        // stay unresolved and assignments through them are blocked until a NewChild() assigns
        // them.
        if (property.bWindow)
            environment->WindowVariables.insert_or_assign(property.Key, nullptr);
    }
}

const std::vector<TQNWindowDesignAnalyzer::TImplicitProperty>&
TQNWindowDesignAnalyzer::ImplicitPropertiesOfClass(const QString& ClassName)
{
    const QString cacheKey = QNNormalizeWindowReference(ClassName);
    const auto cached = mImplicitProperties.find(cacheKey);
    if (cached != mImplicitProperties.end())
        return cached->second;
    std::vector<TImplicitProperty> properties;
    const TQNParsedFile* file = nullptr;
    // A class with no parsed file gets an empty, cached list.
    if (mProjectIndex->FindParsedFileByClass(ClassName, file)) {
        // The file's symbols stay in place while the lookups below load other files.
        for (const auto& symbol : file->Symbols) {
            // Members of the class's structs (their owner state is the struct) are no properties.
            if (symbol->Kind != uskVariable || !symbol->OwnerFunctionName().isEmpty() ||
                !symbol->OwnerStateName().isEmpty() || !IsSymbolOfClass(*symbol, ClassName))
                continue;
            TImplicitProperty property;
            // A symbol whose name normalises to an empty key is skipped.
            property.Key = QNNormalizeWindowReference(symbol->Name);
            if (property.Key.isEmpty())
                continue;

            const QString type = ExtractDeclaredTypeName(symbol->TypeName);
            const QString lowerType = TQNLexer::NormalizeIdentifier(type);
            const TQNSymbol* typeSymbol = nullptr;
            // Each recognised type gets a fixed start value: false, 0, empty text, a zeroed struct
            // literal or None. Other types are skipped.
            if (lowerType == QLatin1StringView("bool") || lowerType == QLatin1StringView("boolean")) {
                property.Value = TQNWindowPropertyValue::KnownBoolean(false);
            } else if (lowerType == QLatin1StringView("byte") || lowerType == QLatin1StringView("int") ||
                       lowerType == QLatin1StringView("integer") || lowerType == QLatin1StringView("float")) {
                property.Value = TQNWindowPropertyValue::KnownNumber(0);
            } else if (lowerType == QLatin1StringView("string") || lowerType == QLatin1StringView("name")) {
                property.Value = TQNWindowPropertyValue::KnownText(QString());
            } else if (lowerType == QLatin1StringView("color")) {
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("(R=0,G=0,B=0,A=0)"));
            } else if (lowerType == QLatin1StringView("vector")) {
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("(X=0,Y=0,Z=0)"));
            } else if (lowerType == QLatin1StringView("rotator")) {
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("(Pitch=0,Yaw=0,Roll=0)"));
            } else if (lowerType.startsWith(QLatin1StringView("class<"))) {
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("None"));
            } else if (IsWindowClass(type)) {
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("None"));
                property.bWindow = true;
            } else if (mProjectIndex->FindType(type, typeSymbol)) {
                if (typeSymbol->Kind == uskEnum)
                    property.Value = TQNWindowPropertyValue::KnownNumber(0);
                else if (typeSymbol->Kind == uskClass)
                    property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("None"));
                else
                    continue; // a struct has no single start value
            } else if (lowerType == QLatin1StringView("object") || lowerType == QLatin1StringView("actor") ||
                       lowerType == QLatin1StringView("texture") || lowerType == QLatin1StringView("font") ||
                       lowerType == QLatin1StringView("sound") || lowerType == QLatin1StringView("mesh")) {
                // These common engine object types start as None even when they are not indexed as
                // types.
                property.Value = TQNWindowPropertyValue::KnownText(QStringLiteral("None"));
            } else {
                continue;
            }
            properties.push_back(std::move(property));
        }
    }
    // The cache entry is returned by reference and stays in place.
    return mImplicitProperties.emplace(cacheKey, std::move(properties)).first->second;
}

void TQNWindowDesignAnalyzer::ApplyDefaultPropertiesFromClass(TQNWindowDesignNode* Node, const QString& ClassName)
{
    const TQNParsedFile* file = nullptr;
    // A class without a parsed file contributes no defaults.
    if (!Node || !mProjectIndex || !mProjectIndex->FindParsedFileByClass(ClassName, file))
        return;
    TQNWindowExecutionEnvironment* environment = GetEnvironment(Node);
    // Defaults are applied in file order, and each result is stored in the environment. A later
    // default that names an earlier property therefore reads the new value.
    for (const auto& symbol : file->DefaultValues) {
        const TQNWindowPropertyValue value =
            EvaluateExpression(symbol->DefaultValueText(), Node, ClassName, environment);
        // The target comes from the declaration text, so an indexed default such as Items(2) lands
        // on its own slot.
        const QString target = QNExtractDefaultPropertyTarget(symbol->DeclarationText, symbol->Name);
        Node->SetProperty(target, value,
                          CreateSymbolBinding(symbol.get(), wsbkDefaultProperty,
                                              QStringLiteral("defaultproperties ") + symbol->Name));
        environment->Values.insert_or_assign(QNNormalizeWindowReference(target), value);
        // A struct literal also sets each of its members as a property of its own.
        ApplyStructDefaultMembers(Node, environment, symbol.get(), symbol->DefaultValueText(), target, ClassName);
    }
}

void TQNWindowDesignAnalyzer::ApplyStructDefaultMembers(TQNWindowDesignNode* Node,
                                                        TQNWindowExecutionEnvironment* Environment,
                                                        const TQNSymbol* Symbol, const QString& ValueText,
                                                        const QString& PropertyTarget, const QString& ClassName)
{
    if (!Node || !Symbol)
        return;
    const QString content = QNWindowTrimmedText(ValueText);
    // Only a parenthesised literal is a struct value.
    if (content.size() < 2 || !content.startsWith(QLatin1Char('(')) || !content.endsWith(QLatin1Char(')')))
        return;
    // Only top-level commas split the members, so nested literals stay in one piece.
    for (const QString& piece : QNSplitTopLevelCommas(QStringView(content).mid(1, content.size() - 2))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // A piece without "=", or one that starts with "=", names no member and is skipped.
        if (equals <= 0)
            continue;
        const QString field = QNNormalizeWindowReference(QStringView(piece).left(equals));
        const QString fieldValue = QNWindowTrimmedText(QStringView(piece).mid(equals + 1));
        if (field.isEmpty() || fieldValue.isEmpty())
            continue;
        auto binding =
            CreateSymbolBinding(Symbol, wsbkDefaultProperty,
                                QStringLiteral("defaultproperties ") + Symbol->Name + QLatin1Char('.') + field);
        // TextColor=(R=255,G=128) sets the members r and g under TextColor, each evaluated and
        // with its own defaultproperties binding.
        Node->SetProperty(PropertyTarget + QLatin1Char('.') + field,
                          EvaluateExpression(fieldValue, Node, ClassName, Environment), std::move(binding));
    }
}

// --- Children ------------------------------------------------------------------------------------------

bool TQNWindowDesignAnalyzer::TryExtractNewChildClassName(const TQNWindowCodeCall& Call, QString& ClassName,
                                                          bool& bDynamic)
{
    // Both outputs are cleared first, so a false result leaves no stale class name.
    ClassName.clear();
    bDynamic = false;
    if (Call.Arguments.isEmpty())
        return false;
    const QString argument = QNWindowTrimmedText(Call.Arguments.first());
    // A class'...' literal names the class directly.
    if (argument.startsWith(QLatin1StringView("class'"), Qt::CaseInsensitive)) {
        ClassName = QNShortObjectName(argument);
    } else {
        // Any other first argument is an expression, to be evaluated by the caller.
        ClassName = argument;
        bDynamic = true;
    }
    return !ClassName.isEmpty();
}

bool TQNWindowDesignAnalyzer::TryReserveChildCreation(const QString& ClassName, const QString& FileName,
                                                      std::int32_t Line, std::int32_t Column)
{
    // Both limits report once per class and location and then refuse the creation.
    if (mChildNestingDepth >= MaxChildNestingDepth) {
        ReportOnce(wdsWarning,
                   QStringLiteral("NewChild() was stopped because children nest deeper than %1 levels: ")
                           .arg(MaxChildNestingDepth) +
                       ClassName,
                   FileName, Line, Column);
        return false;
    }
    // The node limit counts every node of the model, not only the children of this parent.
    if (mModel->Nodes.size() >= static_cast<std::size_t>(MaxNodesPerAnalysis)) {
        ReportOnce(wdsWarning,
                   QStringLiteral("NewChild() was stopped because the analysis reached its limit of %1 controls: ")
                           .arg(MaxNodesPerAnalysis) +
                       ClassName,
                   FileName, Line, Column);
        return false;
    }
    return true;
}

TQNWindowDesignNode* TQNWindowDesignAnalyzer::AddNewChildFromStatement(TQNWindowDesignNode* Node,
                                                                       TQNWindowExecutionEnvironment* Environment,
                                                                       const TQNWindowCodeStatement& Statement,
                                                                       const QString& ClassName)
{
    // Without a model there is nowhere to put a child.
    if (!mModel)
        return nullptr;
    // Only the first NewChild call of the statement is executed.
    const TQNWindowCodeCall* call = Statement.FindCall(QStringLiteral("NewChild"));
    if (!call)
        return nullptr;
    const QString& fileName = Statement.SourceFileName;

    QString childClass;
    bool bDynamic = false;
    // A missing or empty first argument is warned about on every call, not once.
    if (!TryExtractNewChildClassName(*call, childClass, bDynamic)) {
        mModel->AddDiagnostic(wdsWarning, QStringLiteral("NewChild() has no recognizable class argument."), fileName,
                              call->Line, call->Column);
        return nullptr;
    }
    if (bDynamic) {
        const TQNWindowPropertyValue value = EvaluateExpression(childClass, Node, ClassName, Environment);
        // Only a known value gives a class; an Unknown or empty result means the class is decided
        // at runtime.
        childClass = value.Kind == wpkKnown ? QNShortObjectName(value.DisplayText()) : QString();
        if (childClass.isEmpty()) {
            ReportRuntimeSkip(QStringLiteral("Window Inspector skipped NewChild() because its class expression is "
                                             "available only at runtime: ") +
                                  call->Arguments.first(),
                              fileName, call->Line, call->Column);
            return nullptr;
        }
    }

    // Without a receiver, the child belongs to the running node. Otherwise the receiver must
    // resolve to a window.
    TQNWindowDesignNode* parent =
        call->ReceiverText.isEmpty() ? Node : ResolveWindowReference(call->ReceiverText, Node, ClassName, Environment);
    if (!parent) {
        ReportRuntimeSkip(QStringLiteral("Window Inspector skipped NewChild() because receiver \"") +
                              call->ReceiverText + QStringLiteral("\" is not available during static analysis."),
                          fileName, call->Line, call->Column);
        return nullptr;
    }
    // The limits are checked only after class and parent are known, so their messages can name the
    // class.
    if (!TryReserveChildCreation(childClass, fileName, call->Line, call->Column))
        return nullptr;

    // The target key is resolved before the child exists, with the caller's node, environment and
    // class.
    const QString key = ResolveAssignmentTarget(Statement.AssignmentTarget, Node, ClassName, Environment);
    // An unassigned child is named after its class.
    const QString baseName = key.isEmpty() ? childClass : key;
    QString name = baseName;
    const auto nameTaken = [parent](const QString& Candidate) {
        for (const TQNWindowDesignNode* child : parent->Children) {
            if (child->Name.compare(Candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    // Names are unique among the parent's children ignoring case: Button, then Button#2, then
    // Button#3.
    for (int suffix = 2; nameTaken(name); ++suffix)
        name = baseName + QLatin1Char('#') + QString::number(suffix);

    TQNWindowDesignNode* child = mModel->AddNode(name, childClass, parent);
    auto creation =
        CreateCallBinding(&Statement, call, QStringLiteral("NewChild(") + childClass + QLatin1Char(')'), wsbkCreation);
    // The creation binding is cloned because both Bindings and CreationTrace take ownership of
    // one.
    std::unique_ptr<TQNWindowSourceBinding> creationCopy = creation->Clone();
    child->Bindings.push_back(std::move(creation));
    AddClassDeclarationBinding(child, childClass);
    // The trace lists the functions of mFunctionStack in its order, then the NewChild call itself.
    for (const TQNSymbol* function : mFunctionStack)
        child->CreationTrace.push_back(
            CreateSymbolBinding(function, wsbkMethodCall,
                                function->OwnerClassName() + QLatin1Char('.') + function->Name + QStringLiteral("()")));
    child->CreationTrace.push_back(std::move(creationCopy));
    // The statement's branch conditions become the child's conditions, so the design shows when it
    // exists.
    for (const TQNWindowCodeCondition& condition : Statement.Conditions)
        child->Conditions.push_back({condition.ExpressionText, condition.bNegated});

    // The defaults (and any native children) are part of the creation: they nest like it.
    ++mChildNestingDepth;
    // ApplyClassDefaults runs at the raised depth, so native children it creates count against the
    // nesting limit.
    ApplyClassDefaults(child, childClass);

    // Without a second argument, the child is visible.
    TQNWindowPropertyValue visibility = TQNWindowPropertyValue::KnownBoolean(true);
    // The visibility argument is evaluated in the caller's context, not the child's.
    if (call->Arguments.size() > 1)
        visibility = EvaluateExpression(call->Arguments.at(1), Node, ClassName, Environment);

    // An assigned child becomes a window variable of the caller. Its value is the child's name, so
    // comparisons and text uses see a known value.
    if (!key.isEmpty() && Environment) {
        const TQNWindowPropertyValue nameValue = TQNWindowPropertyValue::KnownText(child->Name);
        // insert_or_assign replaces the earlier child of a reused variable, and also the null
        // start value of a window-typed variable.
        Environment->WindowVariables.insert_or_assign(key, child);
        Environment->Values.insert_or_assign(key, nameValue);
        const TQNSymbol* variable = nullptr;
        // Only a key whose root is a declared variable of the class also becomes a node property.
        // Local variables stay in the environment.
        if (mProjectIndex && mProjectIndex->FindSymbolInClassOrParents(ClassName, QNWindowKeyRoot(key), variable) &&
            variable->Kind == uskVariable)
            Node->SetProperty(
                key, nameValue,
                CreateCallBinding(&Statement, call, key + QStringLiteral(" child reference"), wsbkPropertyAssignment));
    }

    if (IsWindowClass(childClass)) {
        // Initialization runs before visibility is applied, so the NewChild argument overrides
        // what the child's own code set.
        AnalyzeNodeInitialization(child, childClass);
        bool bVisible = false;
        // A value convertible to a boolean is stored as a known boolean. Anything else is stored
        // as it is.
        if (visibility.TryGetBoolean(bVisible))
            visibility = TQNWindowPropertyValue::KnownBoolean(bVisible);
        child->SetProperty(
            QStringLiteral("bIsVisible"), visibility,
            CreateCallBinding(&Statement, call, QStringLiteral("NewChild visibility"), wsbkPropertyAssignment));
        // The visibility is mirrored into the child's environment, where its later code reads it
        // first.
        UpdateNodeEnvironmentValue(child, QStringLiteral("bIsVisible"), visibility);
    } else {
        // A class not known as a window keeps its defaults but runs no initialization and gets no
        // visibility from the call.
        mModel->AddDiagnostic(wdsWarning,
                              QStringLiteral("NewChild class is not indexed as a Window descendant: ") + childClass,
                              fileName, call->Line, call->Column);
    }
    // The depth goes back down only after the child's whole initialization, so its nested
    // NewChild() calls count one level deeper.
    --mChildNestingDepth;
    return child;
}
