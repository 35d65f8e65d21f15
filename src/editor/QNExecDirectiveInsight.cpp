/*
 * Offers completion items for a line that starts with '#': directive names right after the hash
 * and, for the exec, forceexec and alwaysexec directives, SafeExec command words, sub-commands,
 * NAME= parameters and value placeholders. TryCollectExecDirectiveCompletionItems finds the hash
 * and splits the text left of the caret into blank-separated tokens with TokenizeExecPrefix. It
 * then picks the token under the caret and passes its index to CollectSafeExecItems, which decides
 * by position whether a command, sub-command, parameter name or value is wanted. Parameter lists
 * come from static rows that GetParamsForCommand turns into TQNExecParamInfo. Columns are 1-based
 * throughout, and tokens carry their start and end columns so the caller knows where the replaced
 * text begins.
 */
#include "QNExecDirectiveInsight.h"

#include "QNIdentifiers.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

struct TNamedDoc {
    const char* Name;
    const char* DocComment;
};

// Command is the parent command whose sub-command or second token this row offers; Name is the
// word inserted and TypeName the label shown with it.
struct TSubCommandRow {
    const char* Command;
    const char* Name;
    const char* TypeName;
    const char* DocComment;
};

// One kind per parameter; GetParamsForCommand turns it into the three mutually exclusive flags
// bFileName, bBooleanValue and bNumericValue, so at most one group of value items is offered.
enum TValueKind { vkText, vkFile, vkBoolean, vkNumber };

// bRequired places the row in the first (required) or second (optional) pass of AddParamItems.
struct TParamRow {
    const char* Name;
    bool bRequired;
    TValueKind Kind;
    const char* DocComment;
};

// Offered as the first token after '#'; only the first three lead on to SafeExec completion (see
// DirectiveIsSafeExec).
const TNamedDoc DirectiveItems[] = {
    {"exec", "Executes one SafeExec command while bootstrapping/compiling the package."},
    {"forceexec", "Executes one SafeExec command even when normal bootstrapping checks would skip #exec."},
    {"alwaysexec", "Known compiler directive from UE1 sources; useful for legacy scripts."},
    {"call", "Loads a text buffer and passes its lines to SafeExec while bootstrapping."},
    {"alwayscall", "AlwaysCall variant of #call from the compiler directive handler."},
    {"error", "Forces the compiler to report an error at this line."},
};

// Offered at token index 1 of an exec-family directive; the six that take sub-commands are named
// again in CommandNeedsSubCommand, and the two lists have to agree.
const TNamedDoc CommandItems[] = {
    {"MESH", "Mesh import/setup command group."},
    {"MESHMAP", "Mesh map scaling/texture setup command group."},
    {"TEXTURE", "Texture import command group."},
    {"AUDIO", "Legacy audio import wrapper, forwarded to NEW SOUND."},
    {"FONT", "Legacy font import wrapper, forwarded to NEW FONTFACTORY."},
    {"OBJ", "Legacy object load/import wrapper."},
    {"NEW", "Generalized object import command implemented by UEditorEngine::SafeExec."},
    {"LOAD", "Loads an object package from FILE=."},
    {"MACRO", "Executes an editor macro file."},
    {"EXEC", "Oldver alias of MACRO/EXEC in SafeExec."},
};

// Filtered case-insensitively by the Command column when the caret is on token 2 of a command that
// takes a sub-command; each Command/Name pair here also has an entry in CommandTables.
const TSubCommandRow SubCommandItems[] = {
    {"MESH", "IMPORT", "MESH subcommand", "Imports an Unreal vertex mesh from ANIVFILE=/DATAFILE=."},
    {"MESH", "ORIGIN", "MESH subcommand", "Sets mesh origin and rotation."},
    {"MESH", "SEQUENCE", "MESH subcommand", "Defines an animation sequence for the mesh."},
    {"MESH", "NOTIFY", "MESH subcommand", "Adds a mesh animation notify."},
    {"MESH", "DROPFRAMES", "MESH subcommand", "Drops a range of mesh frames."},
    {"MESH", "LODPARAMS", "MESH subcommand", "Sets LOD mesh parameters."},
    {"MESHMAP", "NEW", "legacy MESHMAP subcommand",
     "Common legacy #exec command used by real UE1 scripts; kept for script compatibility hints."},
    {"MESHMAP", "SCALE", "MESHMAP subcommand", "Sets mesh map scale vector."},
    {"MESHMAP", "SETTEXTURE", "MESHMAP subcommand", "Assigns a texture to a mesh map texture slot."},
    {"TEXTURE", "IMPORT", "TEXTURE subcommand", "Imports a texture file."},
    {"AUDIO", "IMPORT", "AUDIO subcommand", "Imports a sound file."},
    {"FONT", "IMPORT", "FONT subcommand", "Imports a font through NEW FONTFACTORY."},
    {"OBJ", "LOAD", "OBJ subcommand", "Legacy wrapper around LOAD."},
    {"OBJ", "IMPORT", "OBJ subcommand", "Legacy wrapper around NEW STANDALONE <TYPE>."},
};

// The first three are the NEW flags; the rest are the NEW class items.
const TSubCommandRow NewSecondTokenItems[] = {
    {"NEW", "STANDALONE", "NEW flag", "Creates/imports the object with RF_Public | RF_Standalone."},
    {"NEW", "PUBLIC", "NEW flag", "Creates/imports the object with RF_Public."},
    {"NEW", "PRIVATE", "NEW flag", "Creates/imports the object without public/standalone flags."},
    {"NEW", "SOUND", "NEW class/factory", "Imports a USound object."},
    {"NEW", "TEXTURE", "NEW class/factory", "Imports a UTexture object through the generalized NEW path."},
    {"NEW", "FONTFACTORY", "NEW factory", "Imports a font through UFontFactory."},
    {"NEW", "TEXTBUFFER", "NEW class/factory", "Imports a text buffer object."},
};
// AddNewClassItems skips this many leading rows of NewSecondTokenItems, and NewHasFlagToken tests
// the same three words, so reordering that table breaks both.
constexpr int NewFlagItemCount = 3;

// Within each of the required and optional passes, parameters are offered in row order, so the
// order of rows here is the order the list shows.
const TParamRow MeshImportParams[] = {
    {"MESH", true, vkText, "Mesh object name to create/import."},
    {"ANIVFILE", true, vkFile, "Animation .3d file path."},
    {"DATAFILE", true, vkFile, "Data .3d file path."},
    {"X", false, vkNumber, "Origin X offset."},
    {"Y", false, vkNumber, "Origin Y offset."},
    {"Z", false, vkNumber, "Origin Z offset."},
    {"UNMIRROR", false, vkBoolean, "Unmirror imported mesh data."},
    {"ZEROTEX", false, vkBoolean, "Zero texture coordinates during import."},
    {"UNMIRRORTEX", false, vkNumber, "Texture index used for unmirroring."},
    {"MLOD", false, vkBoolean, "Enable/disable LOD import processing."},
    {"LODSTYLE", false, vkNumber, "LOD processing style."},
    {"LODFRAME", false, vkNumber, "LOD sample frame."},
    {"LODNOTEX", false, vkBoolean, "Ignore texture coordinates for LOD data."},
    {"LODOLD", false, vkBoolean, "Old animation format flag."},
    {"REORDER", false, vkBoolean, "Engine-version-dependent old animation/reorder flag."},
};

const TParamRow MeshOriginParams[] = {
    {"MESH", true, vkText, "Mesh object whose origin is changed."},
    {"X", false, vkNumber, "Origin X offset."},
    {"Y", false, vkNumber, "Origin Y offset."},
    {"Z", false, vkNumber, "Origin Z offset."},
    {"PITCH", false, vkNumber, "Rotator pitch component."},
    {"YAW", false, vkNumber, "Rotator yaw component."},
    {"ROLL", false, vkNumber, "Rotator roll component."},
};

const TParamRow MeshSequenceParams[] = {
    {"MESH", true, vkText, "Mesh object that owns the sequence."},
    {"SEQ", true, vkText, "Animation sequence name."},
    {"STARTFRAME", true, vkNumber, "First frame of the sequence."},
    {"NUMFRAMES", true, vkNumber, "Number of frames in the sequence."},
    {"RATE", false, vkNumber, "Playback rate for the sequence."},
    {"GROUP", false, vkText, "Optional animation group name."},
};

const TParamRow MeshNotifyParams[] = {
    {"MESH", true, vkText, "Mesh object that owns the sequence."},
    {"SEQ", true, vkText, "Animation sequence name."},
    {"TIME", true, vkNumber, "Notify time inside the sequence."},
    {"FUNCTION", true, vkText, "UnrealScript function name called by the notify."},
};

const TParamRow MeshDropFramesParams[] = {
    {"MESH", true, vkText, "Mesh object to modify."},
    {"STARTFRAME", true, vkNumber, "First frame to drop."},
    {"NUMFRAMES", true, vkNumber, "Number of frames to drop."},
};

const TParamRow MeshLodParams[] = {
    {"MESH", true, vkText, "LOD mesh object to modify."},
    {"MINVERTS", false, vkNumber, "Minimum number of vertices kept by LOD."},
    {"STRENGTH", false, vkNumber, "LOD reduction strength."},
    {"MORPH", false, vkNumber, "LOD morph factor, normally 0.0..1.0."},
    {"HYSTERESIS", false, vkNumber, "LOD hysteresis value."},
    {"ZDISP", false, vkNumber, "LOD Z displacement."},
};

const TParamRow MeshMapNewParams[] = {
    {"MESHMAP", true, vkText, "Mesh map object name."},
    {"MESH", true, vkText, "Source mesh object name."},
};

const TParamRow MeshMapScaleParams[] = {
    {"MESHMAP", true, vkText, "Mesh map object to scale."},
    {"X", false, vkNumber, "Scale X component."},
    {"Y", false, vkNumber, "Scale Y component."},
    {"Z", false, vkNumber, "Scale Z component."},
};

const TParamRow MeshMapSetTextureParams[] = {
    {"MESHMAP", true, vkText, "Mesh map object to modify."},
    {"NUM", true, vkNumber, "Texture slot index."},
    {"TEXTURE", true, vkText, "Texture object assigned to the slot."},
    {"TLOD", false, vkNumber, "Texture LOD multiplier for this slot."},
};

const TParamRow TextureImportParams[] = {
    {"FILE", true, vkFile, "Texture source file path."},
    {"NAME", false, vkText, "Imported texture object name. If omitted, SafeExec derives it from FILE=."},
    {"PACKAGE", false, vkText, "Target package. If omitted, compiler ParentContext is used."},
    {"GROUP", false, vkText, "Optional texture group/subpackage."},
    {"MIPS", false, vkBoolean, "Generate mipmaps."},
    {"LODSET", false, vkText, "Texture LOD set."},
    {"TEXFLAGS", false, vkNumber, "Texture flags value."},
    {"FLAGS", false, vkNumber, "PolyFlags value."},
    {"DETAIL", false, vkText, "Detail texture reference."},
    {"MTEX", false, vkText, "Macro texture reference."},
    {"NEXT", false, vkText, "Animated texture next-frame reference."},
    {"ALPHATRICK", false, vkBoolean, "Copies palette blue channel into alpha."},
};

const TParamRow AudioImportParams[] = {
    {"FILE", true, vkFile, "Sound source file path."},
    {"NAME", false, vkText, "Imported sound object name."},
    {"PACKAGE", false, vkText, "Target package. If omitted, compiler ParentContext/current level package is used."},
    {"GROUP", false, vkText, "Optional sound group/subpackage."},
};

const TParamRow FontImportParams[] = {
    {"FILE", true, vkFile, "Font source file path."},
    {"NAME", false, vkText, "Imported font object name."},
    {"PACKAGE", false, vkText, "Target package. If omitted, compiler ParentContext is used."},
    {"GROUP", false, vkText, "Optional font group/subpackage."},
};

const TParamRow ObjLoadParams[] = {
    {"FILE", true, vkFile, "Package file path to load."},
    {"PACKAGE", false, vkText, "Optional package name/context for loading."},
};

const TParamRow ObjImportParams[] = {
    {"TYPE", true, vkText, "UClass name passed to NEW STANDALONE <TYPE>."},
    {"FILE", false, vkFile, "Source file path passed through to NEW."},
    {"NAME", false, vkText, "Imported object name."},
    {"PACKAGE", false, vkText, "Target package."},
};

const TParamRow NewParams[] = {
    {"FILE", false, vkFile, "Source file path used by StaticImportObject."},
    {"PACKAGE", false, vkText, "Target package name."},
    {"NAME", false, vkText, "Imported object name. If omitted, SafeExec may derive it from FILE=."},
    {"CONTEXTCLASS", false, vkText, "Optional context class object."},
    {"CONTEXT", false, vkText, "Optional context object of CONTEXTCLASS=."},
};

const TParamRow LoadParams[] = {
    {"FILE", true, vkFile, "Package file path to load."},
    {"PACKAGE", false, vkText, "Optional package name. When set, SafeExec resets loaders for that package."},
};

const TParamRow MacroParams[] = {
    {"FILE", false, vkText, "Macro filename argument. SafeExec also accepts the bare filename token."},
};

// Points at one static TParamRow array, with Count as its length as filled in by Table.
struct TCommandTable {
    const char* Command;
    const char* SubCommand; // nullptr: any sub-command
    const TParamRow* Rows;
    int Count;
};

// Takes the array by reference so that N, and with it Count, comes from the array's own size and
// cannot drift from it.
template <std::size_t N>
constexpr TCommandTable Table(const char* Command, const char* SubCommand, const TParamRow (&Rows)[N])
{
    return {Command, SubCommand, Rows, static_cast<int>(N)};
}

// Searched front to back by GetParamsForCommand, and the first match wins. A null sub-command
// matches any second token, so NEW, LOAD, MACRO and EXEC give the same list whatever follows them;
// MACRO and EXEC share one table.
const TCommandTable CommandTables[] = {
    Table("MESH", "IMPORT", MeshImportParams),
    Table("MESH", "ORIGIN", MeshOriginParams),
    Table("MESH", "SEQUENCE", MeshSequenceParams),
    Table("MESH", "NOTIFY", MeshNotifyParams),
    Table("MESH", "DROPFRAMES", MeshDropFramesParams),
    Table("MESH", "LODPARAMS", MeshLodParams),
    Table("MESHMAP", "NEW", MeshMapNewParams),
    Table("MESHMAP", "SCALE", MeshMapScaleParams),
    Table("MESHMAP", "SETTEXTURE", MeshMapSetTextureParams),
    Table("TEXTURE", "IMPORT", TextureImportParams),
    Table("AUDIO", "IMPORT", AudioImportParams),
    Table("FONT", "IMPORT", FontImportParams),
    Table("OBJ", "LOAD", ObjLoadParams),
    Table("OBJ", "IMPORT", ObjImportParams),
    Table("NEW", nullptr, NewParams),
    Table("LOAD", nullptr, LoadParams),
    Table("MACRO", nullptr, MacroParams),
    Table("EXEC", nullptr, MacroParams),
};

// Case-insensitive comparison with a Latin-1 literal, so 'mesh' and 'MESH' both match a table
// word.
bool SameWord(const QString& A, const char* B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

QString L1(const char* Text)
{
    return QString::fromLatin1(Text);
}

void AddCompletionItem(TQNCompletionItemList& Items, const QString& Name, const QString& InsertText,
                       const QString& TypeName, const QString& DocComment, int CaretDelta)
{
    // Every item gets the kind uskImport whatever it offers; CaretDelta is stored as
    // CaretDeltaAfterInsert, so -1 leaves the caret between the two quotes of an inserted "".
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Name;
    item->Kind = uskImport;
    item->InsertText = InsertText;
    item->TypeName = TypeName;
    item->DocComment = DocComment;
    item->CaretDeltaAfterInsert = CaretDelta;
    Items.push_back(std::move(item));
}

// The shown text and the inserted text are the same word, with no caret move.
void AddKeywordItem(TQNCompletionItemList& Items, const char* Name, const char* TypeName, const char* DocComment)
{
    AddCompletionItem(Items, L1(Name), L1(Name), L1(TypeName), L1(DocComment), 0);
}

void AddDirectiveItems(TQNCompletionItemList& Items)
{
    for (const TNamedDoc& row : DirectiveItems)
        AddKeywordItem(Items, row.Name, "compiler directive", row.DocComment);
}

void AddSafeExecCommandItems(TQNCompletionItemList& Items)
{
    for (const TNamedDoc& row : CommandItems)
        AddKeywordItem(Items, row.Name, "SafeExec command", row.DocComment);
}

// Each row's Command is compared case-insensitively with Command; an unknown command adds nothing.
void AddSubCommandItemsForCommand(const QString& Command, TQNCompletionItemList& Items)
{
    for (const TSubCommandRow& row : SubCommandItems) {
        if (SameWord(Command, row.Command))
            AddKeywordItem(Items, row.Name, row.TypeName, row.DocComment);
    }
}

void AddNewSecondTokenItems(TQNCompletionItemList& Items)
{
    for (const TSubCommandRow& row : NewSecondTokenItems)
        AddKeywordItem(Items, row.Name, row.TypeName, row.DocComment);
}

// Starts past the flag rows, so after NEW STANDALONE only SOUND, TEXTURE, FONTFACTORY and
// TEXTBUFFER are offered.
void AddNewClassItems(TQNCompletionItemList& Items)
{
    for (std::size_t i = NewFlagItemCount; i < std::size(NewSecondTokenItems); ++i) {
        const TSubCommandRow& row = NewSecondTokenItems[i];
        AddKeywordItem(Items, row.Name, row.TypeName, row.DocComment);
    }
}

// Looks only at token 2, the word after NEW, and judges a NAME=... token by its name part; with
// fewer than three tokens there is no flag.
bool NewHasFlagToken(const TQNExecTokenList& Tokens)
{
    if (Tokens.size() < 3)
        return false;
    const QString flag = GetCommandTokenText(Tokens[2]);
    return SameWord(flag, "STANDALONE") || SameWord(flag, "PUBLIC") || SameWord(flag, "PRIVATE");
}

// True when any token other than CurrentIndex already holds ParamName= (case-insensitive). The
// token under the caret is skipped so that a half-typed FILE= does not hide FILE from its own
// list; tokens without '=' never count.
bool ParameterAlreadyUsed(const TQNExecTokenList& Tokens, int CurrentIndex, const QString& ParamName)
{
    for (int i = 0; i < static_cast<int>(Tokens.size()); ++i) {
        if (i == CurrentIndex)
            continue;
        QString name;
        QString value;
        if (TokenHasEquals(Tokens[static_cast<std::size_t>(i)].Text, name, value) &&
            name.compare(ParamName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Shown as NAME= with a required or optional label; the inserted text and caret move come from
// BuildParamInsertText and BuildParamCaretDelta, so FILE inserts FILE="" with the caret between
// the quotes.
void AddParamItem(TQNCompletionItemList& Items, const TQNExecParamInfo& Param)
{
    AddCompletionItem(Items, Param.Name + QLatin1Char('='), BuildParamInsertText(Param),
                      Param.bRequired ? QStringLiteral("required parameter") : QStringLiteral("optional parameter"),
                      Param.DocComment, BuildParamCaretDelta(Param));
}

// Required parameters first, then optional ones, each in table order; one already written in
// another token of the line is left out.
void AddParamItems(TQNCompletionItemList& Items, const TQNExecParamInfoArray& Params, const TQNExecTokenList& Tokens,
                   int CurrentIndex)
{
    for (const bool bRequired : {true, false}) {
        for (const TQNExecParamInfo& param : Params) {
            if (param.bRequired == bRequired && !ParameterAlreadyUsed(Tokens, CurrentIndex, param.Name))
                AddParamItem(Items, param);
        }
    }
}

// Because the kinds are exclusive, at most one group is added: a quoted empty path with the caret
// moved inside it, 1 and 0 for a boolean, or a single 0 for a number. A vkText parameter gets
// nothing.
void AddValueItemsForParam(TQNCompletionItemList& Items, const TQNExecParamInfo& Param)
{
    if (Param.bFileName)
        AddCompletionItem(Items, QStringLiteral("\"\""), QStringLiteral("\"\""), QStringLiteral("file path"),
                          QStringLiteral("Quoted file path. Fill the path relative to the package source folder."), -1);
    if (Param.bBooleanValue) {
        AddCompletionItem(Items, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("boolean value"),
                          QStringLiteral("Enabled / True."), 0);
        AddCompletionItem(Items, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("boolean value"),
                          QStringLiteral("Disabled / False."), 0);
    }
    if (Param.bNumericValue)
        AddCompletionItem(Items, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("numeric value"),
                          QStringLiteral("Numeric value placeholder."), 0);
}

// Only the first parameter whose name matches (case-insensitive) supplies values; an unknown name
// adds nothing.
void AddValueItemsForParameterName(TQNCompletionItemList& Items, const TQNExecParamInfoArray& Params,
                                   const QString& Name)
{
    for (const TQNExecParamInfo& param : Params) {
        if (param.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            AddValueItemsForParam(Items, param);
            return;
        }
    }
}

// When the caret token already contains NAME=, values for NAME are offered instead of names. An
// index past the last token, as happens when the caret follows a blank, always gets the name list.
void CollectParameterItems(const TQNExecParamInfoArray& Params, const TQNExecTokenList& Tokens, int CurrentIndex,
                           TQNCompletionItemList& Items)
{
    if (CurrentIndex >= 0 && CurrentIndex < static_cast<int>(Tokens.size())) {
        QString name;
        QString value;
        if (TokenHasEquals(Tokens[static_cast<std::size_t>(CurrentIndex)].Text, name, value)) {
            AddValueItemsForParameterName(Items, Params, name);
            return;
        }
    }
    AddParamItems(Items, Params, Tokens, CurrentIndex);
}

// Token 1 is the command, token 2 its sub-command or first argument.
void CollectSafeExecItems(const TQNExecTokenList& Tokens, int CurrentIndex, TQNCompletionItemList& Items)
{
    // Index 0 is the directive itself and index 1 the command word. Past this point at least two
    // tokens exist, because the caller's index is never above the token count.
    if (CurrentIndex <= 1) {
        AddSafeExecCommandItems(Items);
        return;
    }
    const QString command = GetCommandTokenText(Tokens[1]);
    if (command.isEmpty()) {
        AddSafeExecCommandItems(Items);
        return;
    }
    // NEW takes no sub-command. Token 2 offers flags and classes together, and token 3 offers
    // classes only after a flag; any later token, or token 3 without a flag, gets NEW's
    // parameters. For example, '#exec NEW STANDALONE ' at index 3 lists SOUND, TEXTURE,
    // FONTFACTORY and TEXTBUFFER.
    if (SameWord(command, "NEW")) {
        if (CurrentIndex == 2)
            AddNewSecondTokenItems(Items);
        else if (CurrentIndex == 3 && NewHasFlagToken(Tokens))
            AddNewClassItems(Items);
        else
            CollectParameterItems(GetParamsForCommand(command, QString()), Tokens, CurrentIndex, Items);
        return;
    }
    // Token 2 is the sub-command, and from token 3 on its word picks the table; an unknown
    // sub-command gives an empty list and so no items. An index of 3 or more guarantees that token
    // 2 exists.
    if (CommandNeedsSubCommand(command)) {
        if (CurrentIndex == 2)
            AddSubCommandItemsForCommand(command, Items);
        else
            CollectParameterItems(GetParamsForCommand(command, GetCommandTokenText(Tokens[2])), Tokens, CurrentIndex,
                                  Items);
        return;
    }
    // Commands without sub-commands (LOAD, MACRO, EXEC) take parameters from token 2 on; a command
    // with no table adds nothing.
    const TQNExecParamInfoArray params = GetParamsForCommand(command, QString());
    if (!params.empty())
        CollectParameterItems(params, Tokens, CurrentIndex, Items);
}

} // namespace

// Returns the 1-based column of the first non-blank character, or 0 for an empty or all-blank
// line; for example, '  #exec' gives 3.
int FirstNonSpacePosition(const QString& S)
{
    for (int i = 0; i < S.size(); ++i) {
        if (!QNIsBlank(S.at(i)))
            return i + 1;
    }
    return 0;
}

// Splits columns FromColumn..ToColumn (1-based, inclusive, clipped to the string) at blanks,
// keeping any blanks inside a single- or double-quoted run in the token; an unclosed quote runs to
// the end. Each token records its text and its first and last column.
TQNExecTokenList TokenizeExecPrefix(const QString& S, int FromColumn, int ToColumn, bool& bEndsWithWhiteSpace)
{
    TQNExecTokenList tokens;
    const int last = std::min(ToColumn, static_cast<int>(S.size()));
    // Tells the caller whether the last character considered is blank, which means the caret
    // starts a new token rather than continuing the last one.
    bEndsWithWhiteSpace = last >= 1 && QNIsBlank(S.at(last - 1));
    // A column of 0 or less is raised to 1, so p - 1 never indexes before the start of the string.
    int p = std::max(1, FromColumn);
    while (p <= last) {
        while (p <= last && QNIsBlank(S.at(p - 1)))
            ++p;
        if (p > last)
            break;
        const int start = p;
        QChar quote;
        while (p <= last) {
            const QChar c = S.at(p - 1);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (QNIsBlank(c)) {
                break;
            }
            ++p;
        }
        // For '#exec MESH' tokenized from column 2, this yields exec at 2..5 and MESH at 7..10.
        tokens.push_back({S.mid(start - 1, p - start), start, p - 1});
    }
    return tokens;
}

// Splits at the first '=': Name is the trimmed text before it and Value everything after it,
// untrimmed and possibly containing more '='. For example, 'FILE="a=b"' gives FILE and "a=b". With
// no '=' or an empty name it returns false and leaves both outputs cleared.
bool TokenHasEquals(const QString& Text, QString& Name, QString& Value)
{
    Name.clear();
    Value.clear();
    const qsizetype equals = Text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    const QString name = Text.left(equals).trimmed();
    if (name.isEmpty())
        return false;
    Name = name;
    Value = Text.mid(equals + 1);
    return true;
}

// A NAME=VALUE token stands for its NAME, and any other token for its whole text.
QString GetCommandTokenText(const TQNExecToken& Token)
{
    QString name;
    QString value;
    return TokenHasEquals(Token.Text, name, value) ? name : Token.Text;
}

bool DirectiveIsSafeExec(const QString& Directive)
{
    return SameWord(Directive, "exec") || SameWord(Directive, "forceexec") || SameWord(Directive, "alwaysexec");
}

// The commands whose token 2 is a sub-command; they match the commands that have rows in
// SubCommandItems.
bool CommandNeedsSubCommand(const QString& Command)
{
    for (const char* name : {"MESH", "MESHMAP", "TEXTURE", "AUDIO", "FONT", "OBJ"}) {
        if (SameWord(Command, name))
            return true;
    }
    return false;
}

// Builds the list from the first matching CommandTables entry, where a table's null SubCommand
// matches any SubCommand, including an empty one. No match gives an empty list, and each row's
// kind becomes one of three flags.
TQNExecParamInfoArray GetParamsForCommand(const QString& Command, const QString& SubCommand)
{
    TQNExecParamInfoArray params;
    for (const TCommandTable& table : CommandTables) {
        if (!SameWord(Command, table.Command) || (table.SubCommand && !SameWord(SubCommand, table.SubCommand)))
            continue;
        params.reserve(static_cast<std::size_t>(table.Count));
        for (int i = 0; i < table.Count; ++i) {
            const TParamRow& row = table.Rows[i];
            params.push_back({L1(row.Name), row.bRequired, row.Kind == vkFile, row.Kind == vkBoolean,
                              row.Kind == vkNumber, L1(row.DocComment)});
        }
        break;
    }
    return params;
}

// FILE gets an empty pair of quotes after '='; every other parameter is just NAME=.
QString BuildParamInsertText(const TQNExecParamInfo& Param)
{
    QString text = Param.Name + QLatin1Char('=');
    if (SameWord(Param.Name, "FILE"))
        text += QStringLiteral("\"\"");
    return text;
}

// Works with BuildParamInsertText: -1 moves the caret back over the closing quote for FILE, and 0
// leaves it after the '='.
int BuildParamCaretDelta(const TQNExecParamInfo& Param)
{
    return SameWord(Param.Name, "FILE") ? -1 : 0;
}

// Returns false only when the first non-blank character is not '#'. Any '#' line returns true,
// even when no items were added (for example under #call). StartColumn and CurrentInput give the
// caller the text to replace; when the caret follows a blank they stay at the caret column and
// empty text.
bool TryCollectExecDirectiveCompletionItems(const QString& S, int CaretColumn, TQNCompletionItemList& Items,
                                            int& StartColumn, QString& CurrentInput)
{
    StartColumn = CaretColumn;
    CurrentInput.clear();
    const int hash = FirstNonSpacePosition(S);
    if (hash == 0 || S.at(hash - 1) != QLatin1Char('#'))
        return false;

    // Only text left of the caret counts. The end is clipped to the line and never falls below the
    // hash column, so a caret right after '#' gives an empty range rather than a reversed one.
    const int prefixEnd = std::max(std::min(CaretColumn - 1, static_cast<int>(S.size())), hash);
    bool bEndsWithWhiteSpace = false;
    const TQNExecTokenList tokens = TokenizeExecPrefix(S, hash + 1, prefixEnd, bEndsWithWhiteSpace);
    const int count = static_cast<int>(tokens.size());
    // After a trailing blank the caret starts a new token at index count; otherwise it is in the
    // last token. For example, '#exec MESH IMPORT ' with the caret at column 19 gives the tokens
    // exec, MESH and IMPORT plus a trailing blank, so the index is 3 and the MESH IMPORT
    // parameters are listed, starting with MESH=.
    const int current = bEndsWithWhiteSpace ? count : count - 1;

    // When the caret token holds '=', the replaced text starts after the '=' and is the value
    // typed so far; for example, FILE=ab starting at column 19 gives StartColumn 24 and input ab.
    if (current >= 0 && current < count) {
        const TQNExecToken& token = tokens[static_cast<std::size_t>(current)];
        QString name;
        QString value;
        const qsizetype equals = token.Text.indexOf(QLatin1Char('='));
        if (TokenHasEquals(token.Text, name, value)) {
            StartColumn = token.StartColumn + static_cast<int>(equals) + 1;
            CurrentInput = value;
        } else {
            StartColumn = token.StartColumn;
            CurrentInput = token.Text;
        }
    }

    // Index 0, or no token yet, completes the directive name; later tokens are completed only for
    // the exec-family directives.
    if (current <= 0 || tokens[0].Text.isEmpty())
        AddDirectiveItems(Items);
    else if (DirectiveIsSafeExec(tokens[0].Text))
        CollectSafeExecItems(tokens, current, Items);
    return true;
}
