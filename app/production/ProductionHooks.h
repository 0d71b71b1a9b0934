#ifndef TESSEL_PRODUCTION_HOOKS_H
#define TESSEL_PRODUCTION_HOOKS_H

// A point inside every print unit at which a test can hold a print thread,
// as a stalled share, a huge picture or a busy database would. The hook is
// never set in the station.

#include <functional>

namespace tessel::production {

// Called on the print thread at the start of each unit's composition, with
// the printer slot and the job's picture index; it may block.
using UnitHook = std::function<void(int iPrinterIndex, int iImageIndex)>;
void SetUnitHook(UnitHook hook);
// Runs the hook when one is set.
void PassUnitHook(int iPrinterIndex, int iImageIndex);

} // namespace tessel::production

#endif
