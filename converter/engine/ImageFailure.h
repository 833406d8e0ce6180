#pragma once

// Why an image operation failed, in the terms a user can act on. The reason
// text says what exactly happened; this says which kind of trouble it was.
enum class ImageFailure {
    None,
    // The file is missing, not a regular file, or may not be read.
    Unreadable,
    // The content is not a picture of a type the converter reads.
    NotAnImage,
    // The picture is cut short or its data is broken.
    Damaged,
    // The picture exceeds what may be decoded.
    TooLarge,
    // The output folder is missing or may not be written.
    OutputNotWritable,
    DiskFull,
    Other,
};
