// ProductionState's reset and the state of effects outside a production.
#include "fx/production_state.h"

#include "kernel/os.h"

void ProductionState::reset() {
    gridSpinSeconds = 0.0;
    cardRenders = 0.0;
    random = Random();
    slots.clear();
    skippedPass = SkippedPass();
    loads.viewportCopy.holder = 0;
}

ProductionState& ProductionState::loose() {
    static ProductionState state;
    state.width = currentDriver ? currentDriver->width : 0;
    state.height = currentDriver ? currentDriver->height : 0;
    return state;
}
