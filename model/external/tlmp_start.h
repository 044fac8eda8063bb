// Starting the language processor tlmp from the model, without waiting for it.
#pragma once

#include <cstdint>

// The body of the model's external function tlmpCall: prints
// "tlmp_path=<folder>" and "xml=<xmlFile>", then starts <folder>/tlmp with the
// arguments "-testxml" and xmlFile (no shell; its own session; standard input,
// output and error on /dev/null; no other descriptor inherited) and does not
// wait for it.  Returns 0.  An empty folder, a folder that is not a
// directory, or a program that cannot be started is a model error.
int32_t startLanguageProcessor(const char* folder, const char* xmlFile);

// The external function as the model calls it: pushes the frame `frameName`
// on the function-name stack for the call, runs the body with (folder,
// xmlFile), pops the frame, and returns the body's result.
int32_t tlmpCallNamed(const char* frameName, const char* xmlFile, const char* folder);
