// The message tables entered into the catalogues at start-up, from one list.
#pragma once

// Enters the tables of the list into main_catalogue and level0_catalogue, in
// the order of the list (a later row of a key replaces an earlier one).  The
// catalogues have entered their own tables when they were built; the tables
// of the request handlers, of the level-0 parser, of the simulation and of the
// preprocessor run are entered later, when their components are set up.
// It also hands the filling of the graphic rule keys to the request messages.
// Every program that links level 1 runs it once at start-up, before main.
void register_message_tables();
