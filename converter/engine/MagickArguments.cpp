/*
 * Keeps the arguments as owned strings and lends them out as a null-terminated array of pointers
 * into them.
 */
#include "MagickArguments.h"

#include <cstdio>

MagickArguments::MagickArguments(const char* commandName)
{
    AddOption(commandName);
}

void MagickArguments::AddOption(const char* option)
{
    m_arguments.emplace_back(option);
}

void MagickArguments::AddPath(const std::string& path)
{
    // 1023 characters fit, leaving one byte for the terminator. A longer path is still stored
    // whole.
    if (path.size() >= kPathBufferSize)
        m_fits = false;
    m_arguments.push_back(path);
}

void MagickArguments::AddPercentage(int percent)
{
    char text[kNumberBufferSize];
    std::snprintf(text, sizeof text, "%d%%", percent);
    m_arguments.emplace_back(text);
}

void MagickArguments::AddInteger(int value)
{
    char text[kNumberBufferSize];
    std::snprintf(text, sizeof text, "%d", value);
    m_arguments.emplace_back(text);
}

char** MagickArguments::Vector()
{
    // Rebuilt on each call, since growing m_arguments can move the strings and leave old pointers
    // dangling.
    m_vector.clear();
    for (std::string& argument : m_arguments)
        m_vector.push_back(argument.data());
    m_vector.push_back(nullptr);
    return m_vector.data();
}
