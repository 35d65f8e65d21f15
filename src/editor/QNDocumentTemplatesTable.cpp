// The built-in code templates. Texts join their lines with CR LF and indent with one tab;
// $CARET$ marks where the caret goes, $SELECTED$ where the selection goes. Descriptions show
// the snippet with sample names in place of the caret and "{ ... }" for a block body.
#include "QNDocumentTemplates.h"

namespace {

// Appends template items to the list it was built on; that list must outlive the builder.
class TTableBuilder {
public:
    explicit TTableBuilder(TQNTemplateList& List) : mList(List) {}

    // Takes the text before the description, while TQNTemplateItem's constructor wants the
    // description before the text, so the two are swapped here. All four strings are read as
    // UTF-8.
    void Add(const char* Group, const char* Name, const char* Text, const char* Description)
    {
        mList.push_back(std::make_unique<TQNTemplateItem>(QString::fromUtf8(Group), QString::fromUtf8(Name),
                                                          QString::fromUtf8(Description), QString::fromUtf8(Text)));
    }

private:
    TQNTemplateList& mList;
};

} // namespace

TQNTemplateList QNCreateDefaultTemplates()
{
    TQNTemplateList list;
    // 81 is the number of Add calls below, so the vector never reallocates while the table is
    // built.
    list.reserve(81);
    TTableBuilder t(list);

    // g names the group of every Add that follows until it is set again; the order of the calls is
    // the order of the list.
    const char* g = "Basic Blocks";
    // Block templates put the caret inside the parentheses and the braces on lines of their own;
    // inserted on a tab-indented line, the "{" and "}" lines get that tab too.
    t.Add(g, "if", "if ($CARET$)\r\n{\r\n}", "if (...) { ... }");
    t.Add(g, "if / else", "if ($CARET$)\r\n{\r\n}\r\nelse\r\n{\r\n}", "if (...) { ... } else { ... }");
    t.Add(g, "while", "while ($CARET$)\r\n{\r\n}", "while (...) { ... }");
    // The case and break lines carry one and two tabs of their own, on top of the caret line's
    // indent.
    t.Add(g, "switch", "switch ($CARET$)\r\n{\r\n\tcase :\r\n\t\tbreak;\r\n}", "switch (...) { case ... }");

    g = "Loops and Iterators";
    // The caret goes to the loop bound; the counter is written out as i.
    t.Add(g, "for i", "for (i = 0; i < $CARET$; i++)\r\n{\r\n}", "for (i = 0; i < Count; i++)");
    // The caret lands between the quotes of class'...', where the class name goes.
    t.Add(g, "foreach AllActors", "foreach AllActors(class'$CARET$', Item)\r\n{\r\n}",
          "foreach AllActors(class'ClassName', Item)");
    t.Add(g, "foreach RadiusActors", "foreach RadiusActors(class'$CARET$', Item, Radius)\r\n{\r\n}",
          "foreach RadiusActors(class'ClassName', Item, Radius)");

    g = "Declarations";
    // Declarations put the caret where the name goes, with the parameter list and body following
    // it.
    t.Add(g, "function", "function $CARET$()\r\n{\r\n}", "function FunctionName() { ... }");
    t.Add(g, "simulated function", "simulated function $CARET$()\r\n{\r\n}",
          "simulated function FunctionName() { ... }");
    t.Add(g, "event", "event $CARET$()\r\n{\r\n}", "event FunctionName() { ... }");
    t.Add(g, "state", "state $CARET$\r\n{\r\n}", "state StateName { ... }");
    // The caret lands on the indented line inside the braces. Traced: inserted at {2,7} on a
    // tab-indented Unix line, the text before $CARET$ is "defaultproperties\n\t{\n\t\t", and
    // WalkText gives {3,9}.
    t.Add(g, "defaultproperties", "defaultproperties\r\n{\r\n\t$CARET$\r\n}", "defaultproperties { ... }");
    // The blank line between the class line and defaultproperties stays empty, since
    // QNApplyIndentToTemplate puts no indent before a break.
    t.Add(g, "new class", "class $CARET$ extends Object;\r\n\r\ndefaultproperties\r\n{\r\n}", "class ... extends ...;");
    // The caret goes before "Name", where the type is typed.
    t.Add(g, "local variable", "local $CARET$ Name;", "local Type Name;");
    t.Add(g, "var", "var $CARET$ Name;", "var Type Name;");

    g = "Calls";
    // Calls are single lines ending in a semicolon; the caret goes to the name or the first
    // argument.
    t.Add(g, "Super function", "Super.$CARET$();", "Super.FunctionName();");
    // The escaped quotes make a string literal in the inserted text, with the caret between its
    // quotes.
    t.Add(g, "Log", "Log(\"$CARET$\");", "Log(\"...\");");
    t.Add(g, "Spawn", "Spawn(class'$CARET$', Self,, Location, Rotation);",
          "Spawn(class'ClassName', Owner,, Location, Rotation);");
    t.Add(g, "GotoState", "GotoState('$CARET$');", "GotoState('StateName');");

    g = "Wrap Selection";
    // $CARET$ sits in the piece before $SELECTED$, so the caret goes into the condition whatever
    // the selection's length; the selection's own lines get no further indent.
    t.Add(g, "wrap if", "if ($CARET$)\r\n{\r\n\t$SELECTED$\r\n}", "if (...) { selected text }");
    // Here $CARET$ follows $SELECTED$, so its offset counts the selected text. Example: with "x;"
    // selected on an unindented Unix line the text is "{\n\tx;\n}", and the caret ends two lines
    // down, right after "}".
    t.Add(g, "wrap block", "{\r\n\t$SELECTED$\r\n}$CARET$", "{ selected text }");

    g = "Unreal 227 - Types";
    t.Add(g, "array var", "var array<$CARET$> Items;", "var array<Type> Items;");
    t.Add(g, "local array", "local array<$CARET$> Items;", "local array<Type> Items;");
    // The caret goes to the key type; the value type after the comma is left blank.
    t.Add(g, "map var", "var map<$CARET$, > Items;", "var map<KeyType, ValueType> Items;");
    t.Add(g, "local map", "local map<$CARET$, > Items;", "local map<KeyType, ValueType> Items;");
    // The caret sits directly before "Value", with no space between.
    t.Add(g, "any var", "var any $CARET$Value;", "var any Value;");
    t.Add(g, "local any", "local any $CARET$Value;", "local any Value;");
    // The caret lands between the quotes of the Button's text.
    t.Add(g, "Button var", "var Button<\"$CARET$\"> ActionButton;", "var Button<\"Description\"> ActionButton;");
    t.Add(g, "Pointer var", "var pointer<$CARET$> Ptr;", "var pointer<CPlusPlusType> Ptr;");

    g = "Unreal 227 - Dynamic Array";
    // The caret comes first, where the array's name goes; Size() has no semicolon, so it fits
    // inside an expression.
    t.Add(g, "array Size", "$CARET$.Size()", "Items.Size()");
    t.Add(g, "array SetSize", "$CARET$.SetSize(0);", "Items.SetSize(Count);");
    t.Add(g, "array Insert", "$CARET$.Insert(Offset, 1);", "Items.Insert(Offset, Count);");
    t.Add(g, "array Remove", "$CARET$.Remove(Offset, 1);", "Items.Remove(Offset, Count);");
    t.Add(g, "array Empty", "$CARET$.Empty();", "Items.Empty();");
    t.Add(g, "array Add", "$CARET$.Add(Value);", "Index = Items.Add(Value);");
    t.Add(g, "array AddUnique", "$CARET$.AddUnique(Value);", "Index = Items.AddUnique(Value);");
    t.Add(g, "array RemoveValue", "$CARET$.RemoveValue(Value);", "Items.RemoveValue(Value);");
    t.Add(g, "array Find", "$CARET$.Find(Value);", "Index = Items.Find(Value);");
    t.Add(g, "array Find member", "$CARET$.Find(Member, Value);", "Index = Items.Find(Member, Value);");
    // foreach over an array puts the array's name at the caret, before the value and index
    // variables.
    t.Add(g, "foreach array", "foreach $CARET$(Value, ValueIndex)\r\n{\r\n}",
          "foreach Items(Value, ValueIndex) { ... }");

    g = "Unreal 227 - Map";
    // Map templates put the caret where the map's name goes, before the subscript or member call.
    t.Add(g, "map assign", "$CARET$[Key] = Value;", "Items[Key] = Value;");
    t.Add(g, "map read", "Value = $CARET$[Key];", "Value = Items[Key];");
    // Has has no semicolon, so it fits inside a condition.
    t.Add(g, "map Has", "$CARET$.Has(Key)", "Items.Has(Key)");
    t.Add(g, "map Has out value", "$CARET$.Has(Key, Value)", "Items.Has(Key, Value)");
    t.Add(g, "map Remove", "$CARET$.Remove(Key);", "Items.Remove(Key);");
    t.Add(g, "map Empty", "$CARET$.Empty();", "Items.Empty();");
    t.Add(g, "foreach map", "foreach $CARET$(Value, Key)\r\n{\r\n}", "foreach Items(Value, Key) { ... }");

    g = "Unreal 227 - Any";
    // The Any group's setters take sample literals of their type, with the caret where the value's
    // name goes.
    t.Add(g, "any SetInt", "$CARET$.SetInt(25);", "Value.SetInt(25);");
    t.Add(g, "any SetFloat", "$CARET$.SetFloat(2.5);", "Value.SetFloat(2.5);");
    t.Add(g, "any SetString", "$CARET$.SetString(\"Text\");", "Value.SetString(\"Text\");");
    t.Add(g, "any SetName", "$CARET$.SetName('Name');", "Value.SetName('Name');");
    t.Add(g, "any SetStruct", "$CARET$.SetStruct(Location);", "Value.SetStruct(Location);");
    t.Add(g, "any SetObject", "$CARET$.SetObject(Self);", "Value.SetObject(Self);");
    // Getters come with a sample variable on the left of the assignment.
    t.Add(g, "any GetInt", "Count = $CARET$.GetInt();", "Count = Value.GetInt();");
    t.Add(g, "any GetName", "ItemName = $CARET$.GetName();", "ItemName = Value.GetName();");
    t.Add(g, "any GetStruct", "$CARET$.GetStruct(Location);", "Value.GetStruct(Location);");
    // The struct form of IsType also names the struct, in single quotes.
    t.Add(g, "any IsType", "$CARET$.IsType(ANYTYPE_Int)", "Value.IsType(ANYTYPE_Int)");
    t.Add(g, "any IsType struct", "$CARET$.IsType(ANYTYPE_Struct, 'Vector')", "Value.IsType(ANYTYPE_Struct, 'Vector')");
    t.Add(g, "any GetType check", "if ($CARET$.GetType() == ANYTYPE_Struct)\r\n{\r\n}",
          "if (Value.GetType() == ANYTYPE_Struct) { ... }");
    t.Add(g, "any SetText", "$CARET$.SetText(\"25\");", "Value.SetText(\"25\");");
    t.Add(g, "any GetText", "Log($CARET$.GetText());", "Log(Value.GetText());");
    t.Add(g, "any Copy", "Other = $CARET$.Copy();", "Other = Value.Copy();");
    t.Add(g, "any Clone", "Other = $CARET$.Clone();", "Other = Value.Clone();");
    t.Add(g, "any Release", "$CARET$.Release();", "Value.Release();");

    g = "Unreal 227 - Native / Header";
    // A class line with two extends clauses; the caret goes to the class name.
    t.Add(g, "secondary C++ extends", "class $CARET$ extends Object extends FExec native abstract;",
          "class Name extends Object extends FExec native abstract;");
    t.Add(g, "DependsOn", "dependson($CARET$)", "dependson(ClassName)");
    t.Add(g, "Within", "within $CARET$", "within ClassName");
    t.Add(g, "cpptext", "cpptext\r\n{\r\n\t$CARET$\r\n}", "cpptext { ... }");
    // Struct templates end with "};" and hold sample members indented one tab.
    t.Add(g, "struct export", "struct export $CARET$\r\n{\r\n\tvar int Value;\r\n};",
          "struct export StructName { ... };");
    t.Add(g, "struct nativereplication",
          "struct nativereplication $CARET$\r\n{\r\n\tvar() config int Value;\r\n\tvar const int MaxValue;\r\n};",
          "struct nativereplication StructName { ... };");
    // The caret goes inside sizeof(...), in the padding array's length.
    t.Add(g, "sizeof padding", "var byte Padding[sizeof($CARET$)];", "var byte Padding[sizeof(ClassName)];");

    g = "Unreal 227 - Modifiers";
    // Modifier templates put the caret where the variable's type goes, after var and its
    // modifiers.
    t.Add(g, "editinline var", "var() editinline $CARET$ ObjectValue;", "var() editinline ObjectType ObjectValue;");
    t.Add(g, "protected var", "var protected $CARET$ Value;", "var protected Type Value;");
    t.Add(g, "nowarn var", "var nowarn $CARET$ Value;", "var nowarn Type Value;");
    t.Add(g, "autodestruct var", "var() editinline autodestruct $CARET$ ObjectValue;",
          "var() editinline autodestruct ObjectType ObjectValue;");

    g = "Unreal 227 - Constants / Math";
    // The caret goes before "(Value)", where the type of the cast is typed.
    t.Add(g, "TypeCast", "$CARET$(Value)", "Type(Value)");
    // The caret goes to the middle argument, the one the description calls Yaw.
    t.Add(g, "RotAng", "RotAng(0, $CARET$, 0)", "RotAng(Pitch, Yaw, Roll)");
    t.Add(g, "SetRotation RotAng", "SetRotation(RotAng(0, $CARET$, 0));", "SetRotation(RotAng(0, 180, 0));");
    // A defaultproperties line has no spaces around "=" and no semicolon; the caret goes to the
    // property name.
    t.Add(g, "defaultproperties math", "$CARET$=ParentClass.DefaultValue+25", "Health=ParentClass.Health+25");
    t.Add(g, "preprocessed math", "$CARET$ = Sin(Pi / 4.0);", "Value = Sin(Pi / 4.0);");
    // The doubled backslashes reach the editor as backslash characters, so neither
    // QNApplyIndentToTemplate nor WalkText sees a line break in this text.
    t.Add(g, "escaped string", "\"$CARET$\\r\\nWorld!\\xAF\"", "\"Hello\\r\\nWorld!\\xAF\"");
    return list;
}
