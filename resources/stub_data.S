/* The stub's share of the per-application parts: room for every constant of
 * resources/image_constants.h, each under its own name, the layout number
 * that ends the block, and the label payload_bytes behind it, all in the
 * section the link keeps last (stub.ld). Linked into stub images only. In
 * a stub every byte of the room is zero; the packer fills it in and writes
 * the payload after the block. */
#include "resources/image_constants.h"

#define OMBRIX_ROOM(name, kind, count) .globl name; name: .space OMBRIX_CONSTANT_BYTES(kind, count);

    .section .payload, "dr"
    .balign 8
OMBRIX_IMAGE_CONSTANTS(OMBRIX_ROOM)
    .space OMBRIX_LAYOUT_PADDING
    .quad OMBRIX_CONSTANTS_LAYOUT
    .balign OMBRIX_PAYLOAD_ALIGNMENT
    .globl payload_bytes
payload_bytes:
