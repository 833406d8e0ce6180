/*
 * Keeps the published table's address; the table itself is not copied.
 */
#include "WkeApi.h"

namespace {
const WkeApi* g_api = nullptr;
}

const WkeApi* GetWkeApi()
{
    return g_api;
}

void SetWkeApi(const WkeApi* api)
{
    g_api = api;
}
