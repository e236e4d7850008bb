/*
 * Registers the probe's methods under the names by which bindings call them.
 */
#include "ui_fixture.h"

namespace rr::ui::test {
RR_DESCRIBE(Probe, Component) {
    d.op("Hit", &Probe::hit);
    d.op("Ping", &Probe::ping);
    d.op("Level", &Probe::level);
}
}  // namespace rr::ui::test
