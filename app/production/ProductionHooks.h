#ifndef TESSEL_PRODUCTION_HOOKS_H
#define TESSEL_PRODUCTION_HOOKS_H

// Points of a production pass at which a test can hold a print thread: inside
// every print unit, as a stalled share, a huge picture or a busy database
// would, and between what a pass read and the hold it then asks for, where
// the GUI thread may change what it read. The hooks are never set in the
// station.

#include <functional>

namespace tessel::production {

// Called on the print thread at the start of each unit's composition, with
// the printer slot and the job's picture index; it may block.
using UnitHook = std::function<void(int iPrinterIndex, int iImageIndex)>;
void SetUnitHook(UnitHook hook);
// Runs the hook when one is set.
void PassUnitHook(int iPrinterIndex, int iImageIndex);

// Called on the print thread when a pass found nothing to do (the queue
// empty, the printer paused) just before it holds its printer; it may block.
using HoldHook = std::function<void(int iPrinterIndex)>;
void SetHoldHook(HoldHook hook);
void PassHoldHook(int iPrinterIndex);

} // namespace tessel::production

#endif
