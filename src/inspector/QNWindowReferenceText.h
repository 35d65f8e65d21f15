#pragma once
// Text rules of the window analyzer that need no analysis state: the short name of an object
// reference, the key forms of assignment targets and defaults lines, the split of a struct
// literal and the operator scan of conditions. Stateless; any thread.

#include "QNWindowDesignModel.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <initializer_list>

// class'Pkg.MenuThing', Pkg.MenuThing and MenuThing all give MenuThing: the text between the
// first and last apostrophe when there are two, then the part after the last period, trimmed.
QString QNShortObjectName(QStringView Reference);

// The reference names a graphics context: its key, cut after its last period, is "gc".
bool QNIsGraphicsContextReference(QStringView Reference);

// The last run of identifier characters (ASCII letters, digits, "_") of the text, ignoring the
// other characters that follow it: GetThing().Width gives Width, owner.gc() gives gc.
QStringView QNLastWindowIdentifier(QStringView Text);

// The key of an assignment target; a target holding ")" keeps only its last identifier
// (GetThing().Width gives width, empty when there is none).
QString QNNormalizeAssignmentTarget(QStringView Target);

// The trimmed text without every blank, tab, carriage return and line feed.
QString QNCompactWindowText(QStringView Text);

// The key cut before its first period and then before its first "[": the variable that an
// assignment to items[2].width or winlist.x writes.
QString QNWindowKeyRoot(QStringView Key);

// The trimmed text without the pairs of parentheses that enclose all of it: ((a) == b) gives
// (a) == b, (a) + (b) stays. Quotes are not considered. Linear in the text's length.
QString QNStripOuterParentheses(QStringView Text);

// The first position (0-based) where the operator stands outside quotes and parentheses; -1
// when there is none. A double quote or an apostrophe opens a run that only the same
// character closes.
qsizetype QNFindTopLevelOperator(QStringView Source, QStringView Operator);

// The key a defaultproperties line writes: the text before its first "=" (Items(2) written as
// items[2]), or the fallback name when there is none.
QString QNExtractDefaultPropertyTarget(QStringView DeclarationText, const QString& FallbackName);

// The trimmed pieces of a text split at top-level commas: parentheses and brackets nest,
// quoted runs hide their commas. An empty text gives no piece.
QStringList QNSplitTopLevelCommas(QStringView Content);

// The last of the words (parts between blanks, tabs and line breaks) that is none of the
// skipped words (any case); empty when every word is skipped. The declared type of a
// declaration text after its modifiers: "config int" gives int.
QString QNLastWordExcept(QStringView Text, std::initializer_list<QLatin1StringView> Skipped);

// The integer part of a known number as an index: false for any other value and for a number
// that is not finite or whose integer part leaves the signed 32-bit range (such a number has
// no index rather than an arbitrary one).
bool QNTryGetWindowIndex(const TQNWindowPropertyValue& Value, std::int32_t& Index);
