// Fuzz target of the simulation session: every input is written to a
// private temporary file and loaded as a compiled rules file (with its
// observation and target sections); when the session accepts it, the
// interactive simulation is started and driven through every action, so that
// whatever a rules file holds is safe to simulate.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/zstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = fuzz_temp_file("simulation_session", "input.rir", data, size);
    if (file.empty())
        return 0;

    level0_catalogue.stream = nullptr;
    simulation_sleep = [](uint32_t) {};
    if (simulation_load_model(file.c_str())) {
        BLOCTAB<ZSTRING> groups(4);
        if (simulation_define_groups(groups, size % 2 == 0)) {
            simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 50);
            if (simulation_start_interactive()) {
                for (int step = 0; step < 4; ++step) {
                    simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
                    simulation_do_action(SIMULATION_ACTION::LIST_MODIFIED);
                    simulation_do_action(SIMULATION_ACTION::LIST_RULES);
                    simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, static_cast<const char*>(nullptr));
                    if (simulation_do_action(
                            SIMULATION_ACTION::CHOOSE_TRANSITION, static_cast<const char*>(nullptr),
                            static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)))
                        simulation_do_action(SIMULATION_ACTION::FIRE);
                }
                simulation_do_action(SIMULATION_ACTION::BACKTRACK);
                simulation_do_action(SIMULATION_ACTION::BACKTRACK_ALL);
            }
        }
        simulation_print_model("/dev/null");
    }
    simulation_stop();
    return 0;
}
