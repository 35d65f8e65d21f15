#pragma once
// The exceptions of our own code carry a whole sentence for the user. Exceptions serve only the
// unexpected: a broken or hostile file, a failed read. Lookups and Try... routines report
// failure through their results instead.

#include <QString>

#include <exception>
#include <string>

// Base of our exception classes: a message, kept as text for the user and as UTF-8 for what().
class EQNException : public std::exception {
public:
    explicit EQNException(const QString& AMessage);

    const QString& Message() const noexcept { return mMessage; }
    const char* what() const noexcept override { return mUtf8.c_str(); }

private:
    QString mMessage;
    std::string mUtf8;
};

// The text to show for any exception: our own message, "Out of memory." for a failed
// allocation, else what() decoded as UTF-8.
QString QNExceptionText(const std::exception& AException);
