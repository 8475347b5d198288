#pragma once
// Formats the image a reader holds as an item: the report's lines or one JSON object.

#include <string>

#include "quarrow/ADF_file_routines.h"
#include "quarrow/collection/Item.h"

namespace quarrow::collection {

// Whether a load must walk and sort the image's files for this format.
FileListing listingFor(const ItemFormat& format);

// The item for the image loaded in reader, shown under path.
Item imageItem(const TADFlib& reader, std::string path, const ItemFormat& format);

Item errorItem(std::string path, std::string message, ErrorPlace place);

// The same image's item (or error) made for format, shown under another path: a second name
// of one file, such as a tar archive's hard link.
Item renamedItem(const Item& item, std::string path, const ItemFormat& format);

// Appends text as a JSON string: valid UTF-8 is kept, every other byte becomes U+FFFD.
void appendJsonUtf8String(std::string& out, std::string_view text);
// Appends Latin-1 text (names and labels on the disk) as a JSON string.
void appendJsonLatin1String(std::string& out, std::string_view latin1);

}  // namespace quarrow::collection
