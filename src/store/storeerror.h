#pragma once
#include "errors.h"

// Every failure of the table engine. Its text reaches the general error report unchanged.
class StoreError : public AppError
{
public:
    using AppError::AppError;
};
