#pragma once
#include "store/database.h"
#include "platform/platform.h"
#include "store/storeerror.h"
#include "data/uDM.h"
#include "context/appcontext.h"

// An administrator's command that would write is turned away before any window opens when
// the knowledge base is open read-only: one Persian message, and nothing else happens.
inline bool refusedAsReadOnly(AppContext &context, QWidget *parent)
{
    if (!context.dm().database().isReadOnly())
        return false;
    context.platform().showMessage(parent, StoreError::sentence(StoreError::Kind::ReadOnly));
    return true;
}
