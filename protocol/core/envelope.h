// The envelope every codec writes and reads (internal to the library and
// the codec families).
#pragma once

#include <mxml.h>

#include <cstddef>

#include "protocol/protocol.h"

// Appends `Message` with Name, Type (Err in answers) and the Session, Dev
// and Channel children under `parent`; returns the `Message` element (null
// when an element could not be created).
mxml_node_t* pt_envelope_write(const EnvelopeHeader* hdr, mxml_node_t* parent);

// Appends an empty `Content` (an empty text, written as start and end tag);
// null when it could not be created.
mxml_node_t* pt_empty_content(mxml_node_t* message);

// Writes the envelope and sets *content to a new `Content` element below it
// for the caller to fill. A record without content (marked so, or an error
// answer) gets an empty `Content` instead, and *content is null. Returns 0,
// or -1 when an element could not be created.
int pt_envelope_write_content(const EnvelopeHeader* rec, mxml_node_t* parent, mxml_node_t** content);

// Zeroes `rec_size` bytes of the intermediate record, sets the channel to -1
// and reads the envelope of the first element below the tree's top node when
// it is `Message`. Every `Content` child is handed to `on_content`. Sets the
// answer flag from Type ("RES" exactly).
typedef void (*pt_content_reader)(mxml_node_t* content, void* ctx);
void pt_envelope_read(EnvelopeHeader* rec, size_t rec_size, mxml_node_t* tree, pt_content_reader on_content,
                      void* ctx);

// The first element below a tree's top node (the declaration), or null.
mxml_node_t* pt_message_element(mxml_node_t* tree);
