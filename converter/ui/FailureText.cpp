/*
 * Maps each kind of failure to a fixed sentence for the user, with empty text for None.
 */
#include "FailureText.h"

std::wstring DescribeFailure(ImageFailure failure)
{
    switch (failure) {
    case ImageFailure::None:
        return {};
    case ImageFailure::Unreadable:
        return L"无法读取这个文件。";
    case ImageFailure::NotAnImage:
        return L"这个文件不是可以转换的图片。";
    case ImageFailure::Damaged:
        return L"图片已损坏或不完整。";
    case ImageFailure::TooLarge:
        return L"图片太大，无法转换。";
    case ImageFailure::OutputNotWritable:
        return L"无法写入保存路径，请更换文件夹。";
    case ImageFailure::DiskFull:
        return L"磁盘空间不足。";
    case ImageFailure::Other:
        // Leaves the switch for the general sentence below, which also serves a value outside the
        // listed cases.
        break;
    }
    return L"转换时出错。";
}
