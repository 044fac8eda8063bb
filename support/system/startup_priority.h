// Build order of the process-wide objects that exist before main.
//
// Objects that later start-up objects use are defined with
// TLM_STARTUP(step): GCC builds objects of a lower priority first, across all
// translation units, and destroys them in the reverse order at exit.  The step
// numbers follow the fixed start-up order of the processor (display catalogues
// before their message catalogues, the draw scale before the default
// generator, and so on); objects of ordinary priority come after all of them.
#pragma once

#define TLM_STARTUP_PRIORITY(step) (1000 + 10 * (step))
#define TLM_STARTUP(step) __attribute__((init_priority(TLM_STARTUP_PRIORITY(step))))
