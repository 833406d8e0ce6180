#pragma once

#include <string>

// Scripts the kit puts into every page.

// The isolated world in which the view watches the page for the control: the
// page's scripts cannot see or change it.
inline constexpr char kViewWorld[] = "pictavo-view";
// The function through which that world reports ({"cursor":n}, {"caret":[x,y,w,h]}, {"title":t}).
inline constexpr char kViewStateBinding[] = "__pictavoViewState";
// The function through which bound functions of the page world reach us.
inline constexpr char kCallBinding[] = "__pictavoCall";

// Reports the cursor code of the element under the mouse, the caret's
// rectangle and the document's title whenever they change.
std::string ViewWatcherScript();

// Defines the global function name in the page world; each call sends the
// name and its arguments as texts (null for undefined and null).
std::string BoundFunctionScript(const std::string& name);
