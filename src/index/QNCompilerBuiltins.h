#pragma once
// What the game's compiler knows without a script: the intrinsic members of Object, the
// structs and the enum it defines itself, the intrinsic type names, a few literal words, and
// the Unreal 227 containers array<T>, lazyarray<T>, map<K,V> and any with their
// pseudo-methods. Constant tables; every function is thread-safe.

#include "QNCompletionItem.h"
#include "QNLexer.h"
#include "QNSymbols.h"

#include <QSet>
#include <QString>

#include <memory>

// File name of the virtual parsed file of built-in symbols; names no file on disk.
inline constexpr QLatin1StringView kQNCompilerBuiltinsFileName{"<compiler-builtins>"};
// File name of built-in completion items; names no file on disk.
inline constexpr QLatin1StringView kQNCompilerItemFileName{"<compiler>"};

// An identifier token with empty text at that line and column, positions 1, closed.
TQNToken QNMakeCompilerBuiltinToken(std::int32_t Line, std::int32_t Column);

// A new parsed file "<compiler-builtins>" holding class Object's intrinsic members and the
// built-in structs and enum. The caller owns it.
std::unique_ptr<TQNParsedFile> QNCreateCompilerBuiltinParsedFile();

// Appends the type item of AName unless its lower case is empty or in SeenNames (which it
// then joins). Null lists do nothing.
void QNAddCompilerBuiltinTypeCompletionItem(TQNCompletionItemList* Items, QSet<QString>* SeenNames,
                                            const QString& AName);
// The sixteen built-in type items in their fixed order.
void QNAddCompilerBuiltinTypeCompletionItems(TQNCompletionItemList* Items, QSet<QString>* SeenNames);
// Appends the literal words of the expected type (vect, rot, rotang, True, False).
void QNAddCompilerBuiltinAssignmentCompletionItems(const QString& ExpectedTypeName, TQNCompletionItemList* Items);

// "array", "lazyarray", "map", "any" or empty (also for a bare "array").
QString QNGetCompilerBuiltinContainerName(const QString& TypeName);
bool QNIsCompilerBuiltinContainerTypeName(const QString& TypeName);
// The trimmed text of generic argument ArgumentIndex (0-based) between the first "<" and the
// last ">" (nested brackets counted); False when there are fewer arguments.
bool QNTryGetGenericArgumentText(const QString& TypeName, int ArgumentIndex, QString& ArgumentText);
// The cleaned generic argument (0-based) of a container type text; False when there is none.
bool QNTryGetCompilerBuiltinGenericArgumentType(const QString& TypeName, int ArgumentIndex, QString& ArgumentTypeName);
// Signature (several overloads joined by CR LF) and return type of a pseudo-method, member
// matched ignoring case. False for a non-container type or an unknown member.
bool QNFindCompilerBuiltinContainerMemberSignature(const QString& TypeName, const QString& MemberName,
                                                   QString& SignatureText, QString& ReturnTypeName);
QString QNGetCompilerBuiltinContainerMemberDocComment(const QString& TypeName, const QString& MemberName);
// Appends one pseudo-method item of the owner type (insert behaviour configured).
void QNAddCompilerBuiltinMemberCompletionItem(TQNCompletionItemList* Items, const QString& MemberName,
                                              const QString& InsertText, const QString& OwnerTypeText);
// For a container type: replaces the list's contents with its pseudo-method items and gives
// True. Otherwise False and the list is left alone.
bool QNAddCompilerBuiltinContainerMemberCompletionItems(const QString& TypeName, TQNCompletionItemList* Items);
