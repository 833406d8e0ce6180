#pragma once

#include "ImageFailure.h"

#include <string>

// The plain sentence a failed row's tooltip gives for the kind of failure.
std::wstring DescribeFailure(ImageFailure failure);
