// Going to a place the search found: a template page (the documents window switched to its
// base and section with the element selected and the pages viewer at the page), an operative
// document (the documents window on its vessel and year with the document selected) or a
// library document (the library window on its library with the document selected). Messages
// go through the host's prompter; false when the place could not be shown.
#pragma once

#include "data/DataEnv.h"
#include "search/FullTextIndex.h"
#include "search/Keywords.h"

namespace ism {

class AppHost;

bool go_to_template(AppHost& app, DataEnv& env, const KeywordLink& link);
bool go_to_hit(AppHost& app, DataEnv& env, const FullTextPlace& place);

}  // namespace ism
