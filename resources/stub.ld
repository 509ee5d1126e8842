/* Added to the linker's own script for stub images: the section of the
 * per-application constants and the payload (resources/stub_data.S) goes
 * after every other section, so that the packer can fill it and let it
 * grow without moving anything the code refers to. */
SECTIONS
{
  .payload BLOCK(__section_alignment__) :
  {
    KEEP (*(.payload))
  }
}
INSERT AFTER .reloc;
