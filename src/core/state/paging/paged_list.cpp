#include "core/state/paging/paged_list.h"

// The paged list is a template; this file gives its area an object of its own.
