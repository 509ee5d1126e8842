/* What the packer writes into a launcher image besides its resources, one
 * row per constant, in their order at the start of the image's .payload
 * section: the stub's data (resources/stub_data.S) reserves room under each
 * name, the packer (tools/ombrix-pack/image/image_constants_block.cpp) fills
 * that room in, and the launcher reads each as the extern constant of that
 * name, declared from this table (base/image_constants.h). The payload
 * follows at payload_bytes, the section's last label, so that its address
 * is fixed when the stub is linked and the section grows with it.
 *
 *   constant(name, kind, count)
 *     number: one 64-bit little-endian value (count is 1)
 *     text:   count UTF-16 units, the text and its zero terminator, zeros
 *             after it
 *
 * The rows:
 *   payload_length          the payload's bytes at payload_bytes
 *                           (payload/archive_format.h)
 *   payload_entry_count,    how many files the archive holds, and their
 *   payload_content_bytes   sizes added up: a cached launcher finds its kept
 *                           folder complete by them, the splash launcher's
 *                           progress bar reads the total in both modes;
 *                           other default-mode images hold 0
 *   extraction_cached       nonzero: packed with --cache, the folder is kept
 *                           for every later start rather than made afresh
 *                           for one run
 *   company_name, product_name, version_text, file_version_text,
 *   product_version_text    the texts of the image's version record, which
 *                           {COMPANY}, {PRODUCT} and the version
 *                           placeholders expand to
 *   extraction_template     where the launcher unpacks
 *                           ("{TEMP}\onefile_{PID}_{TIME_US}_{RANDOM}" unless
 *                           packed with another)
 *   payload_identity        16 lowercase hex digits, the 64-bit FNV-1a hash of
 *                           the payload's bytes: it names the payload's kept
 *                           folder, so other contents never share a folder
 *   application_module_name the first entry's name: the application module
 *
 * Every row takes a multiple of 8 bytes, so every constant is 8-aligned.
 * The block ends with its layout: one 64-bit little-endian number,
 * OMBRIX_CONSTANTS_LAYOUT, in its last 8 bytes (zeros before it, after the
 * rows, up to the payload's alignment), which the stub already holds, so
 * that the packer knows a stub of another layout (a kit of another version
 * of ombrix-onefile) by its number wherever the block ends, and refuses it
 * naming both. Plain C preprocessor, read by the assembler and by C++.
 * Adding a constant, or changing a row, is one row here, its value in the
 * packer, and the next layout number. */
#ifndef OMBRIX_IMAGE_CONSTANTS_H
#define OMBRIX_IMAGE_CONSTANTS_H

/* Units of room, terminator included: the packer's longest version-record
 * text (1000 units), "65535.65535.65535.65535", the launcher's path
 * capacity, 16 hex digits, the launcher's entry name capacity. */
#define OMBRIX_TEXT_ROOM 1004
#define OMBRIX_VERSION_ROOM 24
#define OMBRIX_TEMPLATE_ROOM 4096
#define OMBRIX_IDENTITY_ROOM 20
#define OMBRIX_MODULE_NAME_ROOM 1024

#define OMBRIX_IMAGE_CONSTANTS(constant)                            \
    constant(payload_length, number, 1)                             \
    constant(payload_entry_count, number, 1)                        \
    constant(payload_content_bytes, number, 1)                      \
    constant(extraction_cached, number, 1)                          \
    constant(company_name, text, OMBRIX_TEXT_ROOM)                  \
    constant(product_name, text, OMBRIX_TEXT_ROOM)                  \
    constant(version_text, text, OMBRIX_VERSION_ROOM)               \
    constant(file_version_text, text, OMBRIX_VERSION_ROOM)          \
    constant(product_version_text, text, OMBRIX_VERSION_ROOM)       \
    constant(extraction_template, text, OMBRIX_TEMPLATE_ROOM)       \
    constant(payload_identity, text, OMBRIX_IDENTITY_ROOM)          \
    constant(application_module_name, text, OMBRIX_MODULE_NAME_ROOM)

/* The layout of the rows below; 0 in the kits from before layouts were
 * numbered, whose blocks end in zeros. */
#define OMBRIX_CONSTANTS_LAYOUT 1

/* Bytes a row takes. */
#define OMBRIX_CONSTANT_BYTES(kind, count) OMBRIX_CONSTANT_BYTES_##kind(count)
#define OMBRIX_CONSTANT_BYTES_number(count) 8
#define OMBRIX_CONSTANT_BYTES_text(count) (2 * (count))

/* The section the stub keeps last for the packer, and the alignment of the
 * payload after the constants. */
#define OMBRIX_PAYLOAD_SECTION ".payload"
#define OMBRIX_PAYLOAD_ALIGNMENT 16

/* The rows' bytes, and the zeros between them and the layout number that
 * put its end, the block's, at the payload's alignment. */
#define OMBRIX_ADD_ROW_BYTES(name, kind, count) +OMBRIX_CONSTANT_BYTES(kind, count)
#define OMBRIX_ROWS_BYTES (0 OMBRIX_IMAGE_CONSTANTS(OMBRIX_ADD_ROW_BYTES))
#define OMBRIX_LAYOUT_PADDING \
    ((OMBRIX_PAYLOAD_ALIGNMENT - (OMBRIX_ROWS_BYTES + 8) % OMBRIX_PAYLOAD_ALIGNMENT) % OMBRIX_PAYLOAD_ALIGNMENT)

#endif
