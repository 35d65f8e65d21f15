/*
 * Builds the small game folder the analyzer tests run against, and helpers that turn an analysis
 * result into strings a test can compare. The constructor writes the ini, Core's Object, the
 * Extension Window and one one-line script per native class; tests then add their own classes with
 * AddClass. Analyze rebuilds index and analyzer over the tree on every call, carrying the
 * analyzer's source-text event over. At converts a needle into "line:column", so DiagnosticAt and
 * the expectations name places by the text found there.
 */
#include "WindowGame.h"

#include <algorithm>

namespace {

const char* const kObjectScript = R"(class Object native;

struct Color
{
    var byte R, G, B, A;
};
)";

// Window as the engine's script declares it in part: a few native setters without body.
const char* const kWindowScript = R"(class Window extends Object native;

native(1400) final function Window NewChild(Class<Window> newClass, optional bool bShow);
native(1401) final function SetPos(float newX, float newY);
native(1402) final function Show(optional bool bShow);
native(1403) final function SetBackground(Texture newBackground);
)";

// Name and Parent become the one-line script "class Name extends Parent native;".
struct TExtensionClass {
    const char* Name;
    const char* Parent;
};

// The engine's window classes, declared with the parents the game gives them.
const TExtensionClass kExtensionClasses[] = {
    {"TextWindow", "Window"},         {"LargeTextWindow", "TextWindow"},  {"EditWindow", "LargeTextWindow"},
    {"TextLogWindow", "TextWindow"},  {"TabGroupWindow", "Window"},       {"ButtonWindow", "TextWindow"},
    {"ToggleWindow", "ButtonWindow"}, {"CheckboxWindow", "ToggleWindow"}, {"TileWindow", "Window"},
    {"BorderWindow", "Window"},       {"ClipWindow", "Window"},           {"ScaleWindow", "Window"},
    {"ScaleManagerWindow", "Window"}, {"ScrollAreaWindow", "Window"},     {"ListWindow", "Window"},
    {"ComputerWindow", "Window"},     {"ViewportWindow", "Window"},       {"GC", "Object"},
};

} // namespace

TWindowGame::TWindowGame()
{
    // The three EditPackages entries are what RememberEditPackageDirectoriesForRoot later reads to
    // find the package folders.
    mTree.WriteIni(QStringLiteral("System/DeusEx.ini"),
                   {QStringLiteral("EditPackages=Core"), QStringLiteral("EditPackages=Extension"),
                    QStringLiteral("EditPackages=TestUI")});
    mTree.WriteScript(QStringLiteral("Core"), QStringLiteral("Object.uc"), S(kObjectScript));
    mTree.WriteScript(QStringLiteral("Extension"), QStringLiteral("Window.uc"), S(kWindowScript));
    // For example {"CheckboxWindow", "ToggleWindow"} writes CheckboxWindow.uc in Extension with
    // "class CheckboxWindow extends ToggleWindow native;".
    for (const TExtensionClass& extension : kExtensionClasses)
        mTree.WriteScript(QStringLiteral("Extension"), S(extension.Name) + QStringLiteral(".uc"),
                          QStringLiteral("class %1 extends %2 native;\n").arg(S(extension.Name), S(extension.Parent)));
}

QString TWindowGame::AddClass(const QString& ClassName, const QString& Text, const QString& Package)
{
    // Writing a name that the constructor already wrote into Extension replaces that stub.
    return mTree.WriteScript(Package, ClassName + QStringLiteral(".uc"), Text);
}

std::unique_ptr<TQNWindowDesignModel> TWindowGame::Analyze(const QString& ClassName)
{
    // The event is read before the reset destroys the analyzer that holds it; the first call has
    // no analyzer and passes a default event.
    TQNWindowGetSourceTextEvent sourceEvent = mAnalyzer ? mAnalyzer->OnGetSourceText() : TQNWindowGetSourceTextEvent();
    // The analyzer goes first because it was given a raw pointer to the old index; replacing
    // mIndex before this would leave it pointing at a freed index.
    mAnalyzer.reset();
    mIndex = std::make_unique<TQNProjectIndex>();
    mIndex->RememberEditPackageDirectoriesForRoot(mTree.Root());
    mAnalyzer = std::make_unique<TQNWindowDesignAnalyzer>(mIndex.get());
    mAnalyzer->SetOnGetSourceText(sourceEvent);
    // The caller owns the returned model; mAnalyzer stays so that Analyzer() reaches it after the
    // call.
    return mAnalyzer->AnalyzeClass(ClassName);
}

// Each '/'-separated name picks the first child with exactly that name; an empty path or a null
// root returns the root as it is.
const TQNWindowDesignNode* FindNode(const TQNWindowDesignModel& Model, const QString& Path)
{
    const TQNWindowDesignNode* node = Model.Root;
    if (!node || Path.isEmpty())
        return node;
    for (const QString& name : Path.split(QLatin1Char('/'))) {
        const auto found = std::find_if(node->Children.begin(), node->Children.end(),
                                        [&name](const TQNWindowDesignNode* Child) { return Child->Name == name; });
        if (found == node->Children.end())
            return nullptr;
        node = *found;
    }
    return node;
}

const TQNWindowDesignNode& Node(const TQNWindowDesignModel& Model, const QString& Path)
{
    const TQNWindowDesignNode* node = FindNode(Model, Path);
    if (!node) {
        ADD_FAILURE() << "no node " << Path.toStdString();
        // ADD_FAILURE does not stop the test, so a static empty node lets the caller keep reading
        // without a null dereference.
        static const TQNWindowDesignNode empty;
        return empty;
    }
    return *node;
}

QString Prop(const TQNWindowDesignNode& Node, const QString& Name)
{
    TQNWindowPropertyValue value;
    if (!Node.TryGetProperty(Name, value))
        return QStringLiteral("<unset>");
    return value.DisplayText();
}

QString KindAndText(const TQNWindowDesignNode& Node, const QString& Name)
{
    TQNWindowPropertyValue value;
    if (!Node.TryGetProperty(Name, value))
        return QStringLiteral("<unset>");
    // For example a known value 5 reads "Known 5".
    return QNWindowPropertyValueKindToString(value.Kind) + QLatin1Char(' ') + value.DisplayText();
}

QStringList History(const TQNWindowDesignNode& Node, const QString& Name)
{
    QStringList entries;
    const TQNWindowPropertyHistory* history = Node.GetPropertyHistory(Name);
    if (!history)
        return entries;
    for (const auto& assignment : *history) {
        QString entry = assignment->Value.DisplayText();
        if (assignment->Binding)
            entry += QStringLiteral(" [") + assignment->Binding->Description + QLatin1Char(']');
        entries.append(entry);
    }
    return entries;
}

QStringList Assignments(const TQNWindowDesignNode& Node, bool bBindings)
{
    std::vector<const TQNWindowPropertyAssignment*> assignments;
    Node.CollectPropertyAssignments(assignments);
    // Sorting by Sequence makes the list independent of the order in which
    // CollectPropertyAssignments gathers them.
    std::sort(assignments.begin(), assignments.end(),
              [](const auto* Left, const auto* Right) { return Left->Sequence < Right->Sequence; });
    QStringList entries;
    for (const TQNWindowPropertyAssignment* assignment : assignments) {
        QString entry = assignment->PropertyName + QLatin1Char('=') + assignment->Value.DisplayText();
        if (bBindings && assignment->Binding)
            entry += QStringLiteral(" [") + assignment->Binding->Description + QLatin1Char(']');
        entries.append(entry);
    }
    return entries;
}

QStringList ChildNames(const TQNWindowDesignNode& Node)
{
    QStringList names;
    for (const TQNWindowDesignNode* child : Node.Children)
        names.append(child->Name);
    return names;
}

QStringList Trace(const TQNWindowDesignNode& Node)
{
    QStringList entries;
    for (const auto& binding : Node.CreationTrace)
        entries.append(binding->Description);
    return entries;
}

QStringList Diagnostics(const TQNWindowDesignModel& Model)
{
    QStringList entries;
    for (const auto& diagnostic : Model.Diagnostics)
        entries.append(diagnostic->DisplayText());
    return entries;
}

QString At(const QString& Script, const QString& Needle, int Occurrence)
{
    qsizetype index = -1;
    for (int i = 0; i < Occurrence; ++i) {
        // Each search starts one past the previous hit, so overlapping matches count: in "aaa" the
        // second "aa" is at index 1.
        index = Script.indexOf(Needle, index + 1);
        if (index < 0) {
            ADD_FAILURE() << "no occurrence " << Occurrence << " of " << Needle.toStdString();
            return QString();
        }
    }
    const QString before = Script.left(index);
    const qsizetype line = before.count(QLatin1Char('\n')) + 1;
    const qsizetype column = index - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

QString DiagnosticAt(const char* Severity, const QString& Message, const QString& Script, const QString& Needle,
                     int Occurrence)
{
    // With Severity "Error" and a needle at 3:5 this reads "Error: message (3:5)"; a missing
    // needle leaves "()" after a recorded failure.
    return S(Severity) + QStringLiteral(": ") + Message + QStringLiteral(" (") + At(Script, Needle, Occurrence) +
           QLatin1Char(')');
}
