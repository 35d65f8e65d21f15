#pragma once
// Work on many independent items (files read and scanned, say) spread over a few threads
// while the calling thread takes the results strictly in item order, as a plain loop would:
// whatever the results feed, in what order, stays exactly that of the loop, only sooner.
//
// Produce(I) makes item I's result on some thread, touching nothing but that result (and
// data that is only read meanwhile); Consume(I) takes it on the calling thread once item I and
// every item before it are made. Consume returns false to stop: no further item is started
// and the call returns once the threads in flight are done. The calling thread makes items
// too while it waits. Items are made at most MaxAhead ahead of the one taken, so that results
// waiting to be taken stay few (0: no bound). An exception thrown by Produce reaches the
// caller at that item's turn; one thrown by Consume leaves at once (the threads are joined
// first).

#include <cstddef>
#include <functional>

// How many threads beside the caller's take part: one less than the processors, at least 1,
// at most 4.
int QNInOrderWorkerCount();

// Count items; MaxWorkers below 0 means QNInOrderWorkerCount(), 0 runs everything on the
// calling thread (Produce(I), Consume(I), Produce(I + 1), ...).
void QNRunInOrder(std::size_t Count, const std::function<void(std::size_t)>& Produce,
                  const std::function<bool(std::size_t)>& Consume, int MaxWorkers = -1, std::size_t MaxAhead = 0);
