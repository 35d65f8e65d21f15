#include "QNModalRunner.h"

#include <QDialog>

namespace {

TQNModalRunner& Runner()
{
    static TQNModalRunner runner;
    return runner;
}

} // namespace

int QNRunModal(QDialog& Dialog)
{
    if (Runner())
        return Runner()(Dialog);
    return Dialog.exec();
}

TQNModalRunner SetQNModalRunner(TQNModalRunner Value)
{
    TQNModalRunner previous = std::move(Runner());
    Runner() = std::move(Value);
    return previous;
}
