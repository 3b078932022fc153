// Settings of the booking widget on the club's pages.
export const booking = {
  helpdesk: "axel.brand\u0040example.com",
  sender: "bodil.crona@fabrikam.net",
  escalate: "carin\u002Evass@contoso.com",
  retries: 3,
};
