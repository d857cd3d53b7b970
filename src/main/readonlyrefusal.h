#pragma once
#include "store/database.h"
#include "platform/platform.h"
#include "store/storeerror.h"
#include "data/uDM.h"

// An administrator's command that would write is turned away before any window opens when
// the knowledge base is open read-only: one Persian message, and nothing else happens.
inline bool refusedAsReadOnly(QWidget *parent)
{
    if (!DM || !DM->Database->isReadOnly())
        return false;
    platform().showMessage(parent, StoreError::sentence(StoreError::Kind::ReadOnly));
    return true;
}
