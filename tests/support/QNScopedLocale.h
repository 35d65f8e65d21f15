#pragma once
// Sets the user's locale (QLocale's default) for one test and puts the old one back, so that
// number texts can be pinned. Header-only.

#include <QLocale>

class TQNScopedLocale {
public:
    explicit TQNScopedLocale(const QLocale& ALocale) { QLocale::setDefault(ALocale); }
    ~TQNScopedLocale() { QLocale::setDefault(mSaved); }

    TQNScopedLocale(const TQNScopedLocale&) = delete;
    TQNScopedLocale& operator=(const TQNScopedLocale&) = delete;

private:
    QLocale mSaved;
};
