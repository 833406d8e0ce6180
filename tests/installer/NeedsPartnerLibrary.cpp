// A payload program that cannot start without its partner library.
int PartnerLibraryAnswer();

int main()
{
    return PartnerLibraryAnswer() == 42 ? 0 : 1;
}
