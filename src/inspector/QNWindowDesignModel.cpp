/*
 * Builds and queries the analysis result declared in the header: text helpers that turn property
 * names and references into lookup keys and numbers into display text, the factories and accessors
 * of the three-state property value, and the node and model bookkeeping. A node keeps three maps
 * under the same normalised key: the current value, a borrowed pointer to the latest assignment's
 * binding, and the history that owns every assignment and its binding. SetProperty is the only
 * member that writes these maps, so they stay in step. The model owns its nodes and diagnostics
 * through unique_ptr, so the raw pointers that AddNode and AddDiagnostic return stay valid as the
 * vectors grow.
 */
#include "QNWindowDesignModel.h"

#include "QNLexer.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Counters that cannot reach their limit in a real analysis stay at it instead of wrapping.
template <typename T>
T TakeNext(T& Counter)
{
    // The caller gets the value from before the increment: with Counter at 1, the result is 1 and
    // Counter becomes 2.
    const T value = Counter;
    if (Counter < std::numeric_limits<T>::max())
        ++Counter;
    return value;
}

} // namespace

QString QNWindowPropertyValueKindToString(TQNWindowPropertyValueKind Kind)
{
    switch (Kind) {
    case wpkKnown:
        return QStringLiteral("Known");
    case wpkSymbolic:
        return QStringLiteral("Symbolic");
    default:
        return QStringLiteral("Unknown");
    }
}

QString QNWindowDiagnosticSeverityToString(TQNWindowDiagnosticSeverity Severity)
{
    switch (Severity) {
    case wdsWarning:
        return QStringLiteral("Warning");
    case wdsError:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Information");
    }
}

QString QNWindowDrawCommandKindToString(TQNWindowDrawCommandKind Kind)
{
    static const char* const names[QNWindowDrawCommandKindCount] = {
        "Unknown",
        "Intersect",
        "EnableSmoothing",
        "EnableDrawing",
        "EnableMasking",
        "EnableTranslucency",
        "EnableModulation",
        "PushGC",
        "PopGC",
        "ClearZ",
        "SetStyle",
        "SetFont",
        "SetNormalFont",
        "SetBoldFont",
        "SetFonts",
        "EnableTranslucentText",
        "SetTextVSpacing",
        "EnableSpecialText",
        "SetBaselineData",
        "SetTextColor",
        "SetTextColorRGB",
        "SetTileColor",
        "SetTileColorRGB",
        "SetHorizontalAlignment",
        "SetVerticalAlignment",
        "SetAlignments",
        "EnableWordWrap",
        "DrawPattern",
        "DrawTexture",
        "DrawStretchedTexture",
        "DrawIcon",
        "DrawBox",
        "DrawBorders",
        "GetTextExtent",
        "GetFontHeight",
        "DrawText",
    };
    // Kind is an unsigned 8-bit enum, so the index is never negative. Only values past the table
    // need the check, and they fall back to names[0], "Unknown". The table must follow the enum's
    // order.
    const int index = static_cast<int>(Kind);
    return QLatin1String(index < QNWindowDrawCommandKindCount ? names[index] : names[0]);
}

QString QNWindowTrimmedText(QStringView Text)
{
    // On empty text, last starts at -1, both loops are skipped and mid(0, 0) gives an empty
    // string. For "  ", first stops at 2 with last at 1, so mid(2, 0) is also empty.
    qsizetype first = 0;
    qsizetype last = Text.size() - 1;
    while (first <= last && Text[first].unicode() <= 32)
        ++first;
    while (last >= first && Text[last].unicode() <= 32)
        --last;
    return Text.mid(first, last - first + 1).toString();
}

QString QNNormalizeWindowPropertyName(const QString& Name)
{
    // When neither end has code 32 or less, trimming would change nothing, so the name goes
    // straight to the lexer without building a trimmed copy.
    if (!Name.isEmpty() && Name.front().unicode() > 32 && Name.back().unicode() > 32)
        return TQNLexer::NormalizeIdentifier(Name);
    return TQNLexer::NormalizeIdentifier(QNWindowTrimmedText(Name));
}

QString QNNormalizeWindowReference(QStringView Text)
{
    QString text = QNWindowTrimmedText(Text);
    // Only U+0020 is removed inside the text. Tabs and line breaks survive here, although trimming
    // already took them off the ends.
    text.remove(QLatin1Char(' '));
    return TQNLexer::NormalizeIdentifier(text);
}

QString QNNormalizeWindowReference(const QString& Text)
{
    // This is the same fast path as for property names, plus the blank test, because this form
    // also strips inner blanks. The explicit QStringView conversion picks the view overload
    // instead of recursing into this one.
    if (!Text.isEmpty() && Text.front().unicode() > 32 && Text.back().unicode() > 32 &&
        !Text.contains(QLatin1Char(' ')))
        return TQNLexer::NormalizeIdentifier(Text);
    return QNNormalizeWindowReference(QStringView(Text));
}

QString QNFormatWindowNumber(double Number)
{
    // NaN and the infinities have no digits to parse and get fixed words. Zero returns "0"
    // directly.
    if (std::isnan(Number))
        return QStringLiteral("NAN");
    if (std::isinf(Number))
        return Number < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (Number == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded, as d.dddddddddddddde[+-]x; the exponent is taken after
    // rounding so that 999999999999999.9 counts as 1E15.
    const QString scientific = QString::number(std::fabs(Number), 'e', 14);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    // These are the mantissa digits without the point: 1234.5 gives the mantissa 1.23450000000000
    // and exponent 3, so the digits become "12345" once the trailing zeros go.
    QString digits = scientific.left(ePos);
    digits.remove(QLatin1Char('.'));
    // At least one digit is always kept, so an all-zero mantissa cannot become empty.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exponent = scientific.mid(ePos + 1).toInt();
    // The separator follows the default QLocale, so the same number can read 0.5 or 0,5. No group
    // separators are inserted.
    const QString separator = QLocale().decimalPoint();

    // The sign is written once here, because all the digit work used the absolute value.
    QString text = Number < 0 ? QStringLiteral("-") : QString();
    // Plain notation covers exponents -5 through 14.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const qsizetype integerDigits = exponent + 1;
            // Too few digits are padded with zeros: 1200 has digits "12" and exponent 3, so four
            // integer digits give "12" + "00".
            if (digits.size() <= integerDigits) {
                text += digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
            } else {
                // For 1234.5, integerDigits is 4, giving "1234", the separator, then "5".
                text += digits.left(integerDigits) + separator + digits.mid(integerDigits);
            }
        } else {
            // Below one, -exponent - 1 zeros follow the separator: 0.00015 has exponent -4 and
            // digits "15", so three zeros give 0.00015.
            text += QLatin1Char('0') + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        // For scientific notation, 1.5e-7 has exponent -7 and gives "1", the separator, "5",
        // "E-7". A single digit skips the separator, so 1e20 gives "1E20".
        text += digits.left(1);
        if (digits.size() > 1)
            text += separator + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    }
    return text;
}

// --- TQNWindowPropertyValue -------------------------------------------------------------------

TQNWindowPropertyValue TQNWindowPropertyValue::Unknown(const QString& AText)
{
    TQNWindowPropertyValue value;
    value.Text = AText;
    return value;
}

TQNWindowPropertyValue TQNWindowPropertyValue::KnownText(const QString& AText)
{
    TQNWindowPropertyValue value;
    value.Kind = wpkKnown;
    value.Text = AText;
    return value;
}

TQNWindowPropertyValue TQNWindowPropertyValue::KnownNumber(double ANumber, const QString& AText)
{
    TQNWindowPropertyValue value;
    value.Kind = wpkKnown;
    value.NumberValue = ANumber;
    value.bHasNumber = true;
    // An empty text falls back to the formatted number, so KnownNumber(0.5) shows 0.5 with the
    // locale's separator.
    value.Text = AText.isEmpty() ? QNFormatWindowNumber(ANumber) : AText;
    return value;
}

TQNWindowPropertyValue TQNWindowPropertyValue::KnownBoolean(bool AValue, const QString& AText)
{
    TQNWindowPropertyValue value;
    value.Kind = wpkKnown;
    value.bBoolValue = AValue;
    value.bHasBoolean = true;
    // A given text wins; otherwise the Boolean's word is used.
    value.Text = !AText.isEmpty() ? AText : AValue ? QStringLiteral("True") : QStringLiteral("False");
    return value;
}

TQNWindowPropertyValue TQNWindowPropertyValue::Symbolic(const QString& AText)
{
    TQNWindowPropertyValue value;
    value.Kind = wpkSymbolic;
    value.Text = AText;
    return value;
}

QString TQNWindowPropertyValue::DisplayText() const
{
    // Text wins even over a number: KnownNumber(2, "0x2") displays "0x2".
    if (!Text.isEmpty())
        return Text;
    if (bHasNumber)
        return QNFormatWindowNumber(NumberValue);
    if (bHasBoolean)
        return bBoolValue ? QStringLiteral("True") : QStringLiteral("False");
    return QString();
}

bool TQNWindowPropertyValue::TryGetNumber(double& ANumber) const
{
    // The number is copied out even when the result is false, so callers must check the return
    // value before using it.
    ANumber = NumberValue;
    return Kind == wpkKnown && bHasNumber;
}

bool TQNWindowPropertyValue::TryGetBoolean(bool& AValue) const
{
    AValue = bBoolValue;
    return Kind == wpkKnown && bHasBoolean;
}

// --- TQNWindowSourceBinding ---------------------------------------------------------------------

std::unique_ptr<TQNWindowSourceBinding> TQNWindowSourceBinding::Clone() const
{
    // The copy constructor copies every field, which gives an independent binding that the caller
    // owns.
    return std::make_unique<TQNWindowSourceBinding>(*this);
}

void TQNWindowSourceBinding::AssignLocation(const QString& ASourceFileName, std::int32_t ALine, std::int32_t AColumn,
                                            std::int32_t AStartPos, std::int32_t AEndPos)
{
    SourceFileName = ASourceFileName;
    Line = ALine;
    Column = AColumn;
    StartPos = AStartPos;
    EndPos = AEndPos;
}

// --- TQNWindowAnalysisDiagnostic ------------------------------------------------------------

QString TQNWindowAnalysisDiagnostic::DisplayText() const
{
    // The severity word comes first, then the message. The location suffix needs a positive Line;
    // the column is shown as stored, even when it is 0.
    QString text = QNWindowDiagnosticSeverityToString(Severity) + QStringLiteral(": ") + MessageText;
    if (Line > 0)
        text += QStringLiteral(" (%1:%2)").arg(Line).arg(Column);
    return text;
}

// --- TQNWindowDesignNode -------------------------------------------------------------------------

void TQNWindowDesignNode::SetProperty(const QString& AName, const TQNWindowPropertyValue& AValue,
                                      std::unique_ptr<TQNWindowSourceBinding> ABinding)
{
    // The key is normalised once and used for all three maps so they stay aligned. A blank name
    // normalises to empty, returns before taking a sequence number, and frees ABinding with the
    // parameter.
    const QString key = QNNormalizeWindowPropertyName(AName);
    if (key.isEmpty())
        return; // the binding goes with ABinding

    mProperties.insert_or_assign(key, AValue);

    auto assignment = std::make_unique<TQNWindowPropertyAssignment>();
    // For example, setting Width and then Height gives them sequences 0 and 1, whatever their
    // keys.
    assignment->Sequence = TakeNext(mPropertySequence);
    assignment->PropertyName = key;
    assignment->Value = AValue;
    assignment->Binding = std::move(ABinding);
    // The pointer map borrows the binding now owned by the assignment. The binding lives in its
    // own heap block, so moving the unique_ptr into the history and any later reallocation leave
    // the pointer valid. Erasing on a null binding keeps the map tied to the latest assignment
    // only.
    if (assignment->Binding)
        mPropertyBindings.insert_or_assign(key, assignment->Binding.get());
    else
        mPropertyBindings.erase(key);
    // operator[] creates an empty history on the first assignment of a key.
    mPropertyHistory[key].push_back(std::move(assignment));
}

bool TQNWindowDesignNode::TryGetProperty(const QString& AName, TQNWindowPropertyValue& AValue) const
{
    const auto it = mProperties.find(QNNormalizeWindowPropertyName(AName));
    if (it == mProperties.end()) {
        // A miss overwrites AValue with a default Unknown value, so the caller never sees stale
        // contents.
        AValue = TQNWindowPropertyValue();
        return false;
    }
    AValue = it->second;
    return true;
}

TQNWindowPropertyValue TQNWindowDesignNode::GetProperty(const QString& AName) const
{
    TQNWindowPropertyValue value;
    // The result is ignored because a miss already leaves value as the default Unknown.
    TryGetProperty(AName, value);
    return value;
}

const TQNWindowSourceBinding* TQNWindowDesignNode::GetPropertyBinding(const QString& AName) const
{
    const auto it = mPropertyBindings.find(QNNormalizeWindowPropertyName(AName));
    return it == mPropertyBindings.end() ? nullptr : it->second;
}

const TQNWindowPropertyHistory* TQNWindowDesignNode::GetPropertyHistory(const QString& AName) const
{
    const auto it = mPropertyHistory.find(QNNormalizeWindowPropertyName(AName));
    return it == mPropertyHistory.end() ? nullptr : &it->second;
}

void TQNWindowDesignNode::CollectPropertyAssignments(std::vector<const TQNWindowPropertyAssignment*>& Assignments) const
{
    // The order between keys follows the unordered_map, but within one key it is the history's
    // order, oldest first.
    for (const auto& [key, history] : mPropertyHistory) {
        for (const auto& assignment : history)
            Assignments.push_back(assignment.get());
    }
}

int TQNWindowDesignNode::PropertyAssignmentCount() const
{
    std::size_t count = 0;
    for (const auto& [key, history] : mPropertyHistory)
        count += history.size();
    // The count is summed in size_t and narrowed to int.
    return static_cast<int>(count);
}

void TQNWindowDesignNode::CollectPropertyNames(QStringList& Names) const
{
    for (const auto& [key, value] : mProperties)
        Names.append(key);
}

const TQNWindowSourceBinding* TQNWindowDesignNode::PrimaryBinding() const
{
    return Bindings.empty() ? nullptr : Bindings.front().get();
}

// --- TQNWindowDesignModel ------------------------------------------------------------------------

TQNWindowDesignNode* TQNWindowDesignModel::AddNode(const QString& AName, const QString& AClassName,
                                                   TQNWindowDesignNode* AParent)
{
    auto node = std::make_unique<TQNWindowDesignNode>();
    // IDs start at 1 and creation order at 0 from the counters' initial values, and both saturate
    // instead of wrapping.
    node->ID = TakeNext(mNextNodeID);
    node->Name = AName;
    node->ClassName = AClassName;
    node->Parent = AParent;
    node->CreationOrder = TakeNext(mCreationCounter);
    TQNWindowDesignNode* result = node.get();
    Nodes.push_back(std::move(node));
    // The node is already owned by Nodes, so the raw pointer kept in the parent's Children stays
    // valid as Nodes grows. A second parentless node is returned but can be reached only through
    // Nodes.
    if (AParent)
        AParent->Children.push_back(result);
    else if (!Root)
        Root = result;
    return result;
}

TQNWindowDesignNode* TQNWindowDesignModel::FindNodeByID(std::uint64_t AID) const
{
    // IDs are unique because each one comes from the model's own counter, so the first match is
    // the only one.
    for (const auto& node : Nodes) {
        if (node->ID == AID)
            return node.get();
    }
    return nullptr;
}

TQNWindowAnalysisDiagnostic* TQNWindowDesignModel::AddDiagnostic(TQNWindowDiagnosticSeverity ASeverity,
                                                                 const QString& AMessageText,
                                                                 const QString& ASourceFileName, std::int32_t ALine,
                                                                 std::int32_t AColumn)
{
    auto diagnostic = std::make_unique<TQNWindowAnalysisDiagnostic>();
    diagnostic->Severity = ASeverity;
    diagnostic->MessageText = AMessageText;
    diagnostic->SourceFileName = ASourceFileName;
    diagnostic->Line = ALine;
    diagnostic->Column = AColumn;
    Diagnostics.push_back(std::move(diagnostic));
    // back() is the diagnostic just pushed, and its address is stable because the vector holds
    // unique_ptrs.
    return Diagnostics.back().get();
}
